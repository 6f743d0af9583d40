/*
 * Builds the report system's two dialogs. ReportSetupDialog fills its destination, printer list,
 * PDF file name, page range and copies controls from a ReportChoice, and Choice() reads them back
 * into a new one. UpdateEnabled keeps each input enabled only while its radio button is checked.
 * ReportPreviewDialog wraps a QPrintPreviewWidget that repaints the held pages through
 * PaintReportPage whenever it asks for them. Its navigation buttons go through ShowPage, which
 * clamps the page, updates the label and scrolls the page's top into view; it holds the pages by
 * reference, so the caller's vector must outlive the dialog.
 */
#include "platform/report_dialogs.h"

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace sv {

namespace {
// Sets the object name and hands back the same pointer, so a widget can be created, named and
// stored in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}
}  // namespace

ReportSetupDialog::ReportSetupDialog(const std::string& title,
                                     const std::vector<InstalledPrinter>& printers,
                                     const ReportChoice& initial, QWidget* parent)
    : QDialog(parent), printers_(printers) {
  setObjectName("ReportSetup");
  setWindowTitle(QString::fromStdString(title));
  auto* layout = new QVBoxLayout(this);

  auto* where = new QGroupBox("Destination", this);
  auto* grid = new QGridLayout(where);
  to_printer_ = Named(new QRadioButton("&Printer", where), "DestPrinter");
  printer_list_ = Named(new QComboBox(where), "PrinterList");
  // Combo item i is printers_[i]; Choice() relies on this when it maps the current index back to a
  // name.
  for (const InstalledPrinter& p : printers_) {
    printer_list_->addItem(QString::fromStdString(p.name));
  }
  to_preview_ = Named(new QRadioButton("Pre&view", where), "DestPreview");
  to_file_ = Named(new QRadioButton("PDF &file", where), "DestFile");
  file_name_ = Named(new QLineEdit(QString::fromStdString(initial.output_file), where), "FileName");
  auto* browse = Named(new QPushButton("...", where), "BrowseFile");
  grid->addWidget(to_printer_, 0, 0);
  grid->addWidget(printer_list_, 0, 1, 1, 2);
  grid->addWidget(to_preview_, 1, 0);
  grid->addWidget(to_file_, 2, 0);
  grid->addWidget(file_name_, 2, 1);
  grid->addWidget(browse, 2, 2);
  layout->addWidget(where);

  auto* range = new QGroupBox("Pages", this);
  auto* rows = new QGridLayout(range);
  all_pages_ = Named(new QRadioButton("&All", range), "AllPages");
  page_range_ = Named(new QRadioButton("F&rom", range), "PageRange");
  from_page_ = Named(new QSpinBox(range), "FromPage");
  to_page_ = Named(new QSpinBox(range), "ToPage");
  // 9999 is the top of both spin boxes and also the value the "to" box shows when every page is
  // chosen.
  from_page_->setRange(1, 9999);
  to_page_->setRange(1, 9999);
  copies_ = Named(new QSpinBox(range), "Copies");
  copies_->setRange(1, 999);
  // A stored copy count of 0 or less is shown as 1.
  copies_->setValue(std::max(1, initial.copies));
  rows->addWidget(all_pages_, 0, 0);
  rows->addWidget(page_range_, 1, 0);
  rows->addWidget(from_page_, 1, 1);
  rows->addWidget(new QLabel("to", range), 1, 2);
  rows->addWidget(to_page_, 1, 3);
  rows->addWidget(new QLabel("&Copies", range), 2, 0);
  rows->addWidget(copies_, 2, 1);
  layout->addWidget(range);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("SetupOk");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("SetupCancel");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // The controls start from the given choice.
  int current = 0;
  // The last printer whose name equals the initial one wins, and with no match the first is
  // chosen; with printers A and B and initial "B", current becomes 1.
  for (size_t i = 0; i < printers_.size(); ++i) {
    if (printers_[i].name == initial.printer) current = static_cast<int>(i);
  }
  // An index of -1 leaves the combo blank when there are no printers.
  printer_list_->setCurrentIndex(printers_.empty() ? -1 : current);
  to_printer_->setEnabled(!printers_.empty());
  ReportDestination d = initial.destination;
  // The printer button is disabled without printers, so a printer choice falls back to the preview
  // rather than checking a disabled button.
  if (d == ReportDestination::kPrinter && printers_.empty()) d = ReportDestination::kPreview;
  (d == ReportDestination::kPrinter   ? to_printer_
   : d == ReportDestination::kPreview ? to_preview_
                                      : to_file_)
      ->setChecked(true);
  // A last page of 0 or less means every page. For example, first 3 and last 0 check "All" and
  // show 3 to 9999.
  const bool every_page = initial.last_page <= 0;
  (every_page ? all_pages_ : page_range_)->setChecked(true);
  from_page_->setValue(std::max(1, initial.first_page));
  to_page_->setValue(every_page ? 9999 : initial.last_page);

  // toggled fires for the button turned off as well as the one turned on; UpdateEnabled rereads
  // every button, so either call gives the same result.
  for (QRadioButton* r : {to_printer_, to_preview_, to_file_, all_pages_, page_range_}) {
    connect(r, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
  }
  // A cancelled file dialog returns an empty name and leaves the text alone; a chosen name also
  // switches the destination to the file.
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getSaveFileName(this, "PDF file", file_name_->text(),
                                                      "PDF files (*.pdf)");
    if (!name.isEmpty()) {
      file_name_->setText(name);
      to_file_->setChecked(true);
    }
  });
  // The buttons were checked before the toggled connections existed, so the enabled states are set
  // once here by hand.
  UpdateEnabled();
}

// Each input is enabled only while the radio button it belongs to is checked.
void ReportSetupDialog::UpdateEnabled() {
  printer_list_->setEnabled(to_printer_->isChecked());
  file_name_->setEnabled(to_file_->isChecked());
  from_page_->setEnabled(page_range_->isChecked());
  to_page_->setEnabled(page_range_->isChecked());
}

ReportChoice ReportSetupDialog::Choice() const {
  ReportChoice c;
  // With neither printer nor file checked, the destination is the preview.
  c.destination = to_printer_->isChecked() ? ReportDestination::kPrinter
                  : to_file_->isChecked()  ? ReportDestination::kFile
                                           : ReportDestination::kPreview;
  const int i = printer_list_->currentIndex();
  // An index of -1 (no printers) leaves the printer name empty.
  if (i >= 0 && i < static_cast<int>(printers_.size())) c.printer = printers_[i].name;
  c.output_file = file_name_->text().toStdString();
  c.copies = copies_->value();
  // With "All" checked, first_page and last_page keep ReportChoice's defaults of 1 and 0, meaning
  // every page.
  if (page_range_->isChecked()) {
    c.first_page = from_page_->value();
    // The last page is never before the first: from 5 to 3 gives pages 5 to 5.
    c.last_page = std::max(from_page_->value(), to_page_->value());
  }
  return c;
}

// pages_ is a reference bound to the caller's vector, which is painted again on every preview
// refresh.
ReportPreviewDialog::ReportPreviewDialog(const std::string& title, QPrinter* printer,
                                         const std::vector<ReportPage>& pages, int zoom_percent,
                                         std::function<void()> print, QWidget* parent)
    : QDialog(parent), pages_(pages) {
  setObjectName("ReportPreview");
  setWindowTitle(QString::fromStdString(title));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* first = Named(new QPushButton("|<", this), "FirstPage");
  auto* prior = Named(new QPushButton("<", this), "PriorPage");
  page_label_ = Named(new QLabel(this), "PageLabel");
  auto* next = Named(new QPushButton(">", this), "NextPage");
  auto* last = Named(new QPushButton(">|", this), "LastPage");
  auto* print_button = Named(new QPushButton("&Print", this), "PrintButton");
  auto* close = Named(new QPushButton("&Close", this), "CloseButton");
  for (QWidget* w : std::initializer_list<QWidget*>{first, prior, page_label_, next, last}) {
    bar->addWidget(w);
  }
  bar->addStretch();
  bar->addWidget(print_button);
  bar->addWidget(close);
  layout->addLayout(bar);

  preview_ = Named(new QPrintPreviewWidget(printer, this), "PreviewWidget");
  layout->addWidget(preview_, 1);
  // The preview's printer is painted at its own resolution; a new page is started before every
  // page except the first.
  connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
    QPainter painter(p);
    const double dpi = p->resolution();
    for (size_t i = 0; i < pages_.size(); ++i) {
      if (i > 0) p->newPage();
      PaintReportPage(painter, pages_[i], dpi);
    }
  });
  preview_->setViewMode(QPrintPreviewWidget::SinglePageView);
  preview_->updatePreview();
  preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
  // The percentage becomes a factor, so 150 gives 1.5.
  preview_->setZoomFactor(zoom_percent / 100.0);

  connect(first, &QPushButton::clicked, this, [this] { ShowPage(1); });
  connect(prior, &QPushButton::clicked, this, [this] { ShowPage(CurrentPage() - 1); });
  connect(next, &QPushButton::clicked, this, [this] { ShowPage(CurrentPage() + 1); });
  connect(last, &QPushButton::clicked, this, [this] { ShowPage(PageCount()); });
  // Once the preview rebuilds its pages, the label and scroll position are brought back in line
  // with the current page.
  connect(preview_, &QPrintPreviewWidget::previewChanged, this, [this] { ShowPage(CurrentPage()); });
  // An empty print function makes the Print button do nothing.
  connect(print_button, &QPushButton::clicked, this, [print] {
    if (print) print();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  resize(900, 800);
  ShowPage(1);
}

int ReportPreviewDialog::PageCount() const { return preview_->pageCount(); }
int ReportPreviewDialog::CurrentPage() const { return preview_->currentPage(); }

// Clamps to the pages the preview has: with 4 pages, 0 becomes 1 and 7 becomes 4. With no pages,
// the label reads "Page 0 of 0".
void ReportPreviewDialog::ShowPage(int page) {
  const int count = PageCount();
  if (count > 0) {
    page = std::clamp(page, 1, count);
    // setCurrentPage is called only when the page actually changes.
    if (page != preview_->currentPage()) preview_->setCurrentPage(page);
  }
  page_label_->setText(QString("Page %1 of %2").arg(count > 0 ? page : 0).arg(count));
  ShowTopOfPage(page);
}

void ReportPreviewDialog::ShowTopOfPage(int page) {
  // The preview centres a page it goes to; a page is read from its top.
  auto* view = preview_->findChild<QGraphicsView*>();
  // The preview's internal graphics view is found among its children; without a view, a scene or a
  // valid page there is nothing to scroll.
  if (view == nullptr || view->scene() == nullptr || page < 1) return;
  std::vector<QRectF> pages;
  for (QGraphicsItem* item : view->scene()->items()) {
    const QRectF r = item->sceneBoundingRect();
    // Top-level scene items taller than 100 scene units are taken as the page rectangles.
    if (item->parentItem() == nullptr && r.height() > 100) pages.push_back(r);
  }
  // Sorting by top edge lets index page - 1 pick the requested page.
  std::sort(pages.begin(), pages.end(),
            [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
  if (page > static_cast<int>(pages.size())) return;
  const QRectF r = pages[static_cast<size_t>(page - 1)];
  // A one-unit strip along the page's top edge, with a vertical margin of 10, scrolls just far
  // enough to show that edge.
  view->ensureVisible(QRectF(r.left(), r.top(), r.width(), 1), 0, 10);
}

void ReportPreviewDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A zero-delay timer runs after the show event has been handled, so the page is placed once the
  // view has its size.
  QTimer::singleShot(0, this, [this] { ShowPage(CurrentPage()); });
}

}  // namespace sv
