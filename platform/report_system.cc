/*
 * Runs a report from start to finish. Execute resets the state, optionally fills Choice from the
 * setup dialog and configures a high-resolution QPrinter. Generate then runs OnPrint into a
 * ReportDocument measured with that printer's fonts, reporting each page in a status window, after
 * which the pages are either previewed or painted by PaintPages. ShowStatus creates the status
 * window on first use, and its Cancel sets cancelled_, which Generate, PaintPages and
 * TReportDetail::Execute check. The printer name is looked up lazily and cached in printer_.
 */
#include "platform/report_system.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/report_dialogs.h"
#include "platform/report_paint.h"

namespace sv {

// Replaces every "%p" and resumes after the inserted number, so "Page %p of %p" with 7 gives "Page
// 7 of 7".
std::string PageText(const std::string& format, int page) {
  std::string text = format;
  const std::string number = std::to_string(page);
  for (size_t at = text.find("%p"); at != std::string::npos; at = text.find("%p", at)) {
    text.replace(at, 2, number);
    at += number.size();
  }
  return text;
}

// Overrides ReportChoice's preview default, so a fresh system prints.
TReportSystem::TReportSystem() { Choice.destination = ReportDestination::kPrinter; }

const std::string& TReportSystem::CurrentPrinter() const {
  // The lookup runs once; even an empty result is cached, so later calls never ask the print
  // system again.
  if (!printer_) {
    std::string name = QPrinterInfo::defaultPrinter().printerName().toStdString();
    if (name.empty()) {
      const auto printers = InstalledPrinters();
      if (!printers.empty()) name = printers.front().name;
    }
    printer_ = std::move(name);
  }
  return *printer_;
}

TReportSystem::~TReportSystem() = default;

bool TReportSystem::SelectPrinter(const std::string& name) {
  const auto printers = InstalledPrinters();
  const int i = PrinterMatching(printers, name);
  // With no match, printer_ stays as it was.
  if (i < 0) return false;
  printer_ = printers[static_cast<size_t>(i)].name;
  return true;
}

void TReportSystem::ShowStatus(const std::string& format, int page) {
  // Built on first use; status_text_ is owned by the dialog and is valid only while status_ lives.
  if (!status_) {
    status_ = std::make_unique<QDialog>();
    status_->setObjectName("ReportStatus");
    status_->setWindowTitle(QString::fromStdString(TitleStatus));
    auto* layout = new QVBoxLayout(status_.get());
    status_text_ = new QLabel(status_.get());
    status_text_->setObjectName("StatusText");
    status_text_->setMinimumWidth(260);
    layout->addWidget(status_text_);
    auto* cancel = new QPushButton("Cancel", status_.get());
    cancel->setObjectName("StatusCancel");
    layout->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, status_.get(), [this] { cancelled_ = true; });
    status_->show();
  }
  status_text_->setText(QString::fromStdString(PageText(format, page)));
  status_text_->repaint();
  // Lets the status window paint and its Cancel button be pressed.
  QApplication::processEvents();
}

void TReportSystem::ConfigurePrinter(QPrinter& printer, const ReportChoice& choice) const {
  if (choice.destination == ReportDestination::kFile) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(choice.output_file));
  } else if (!choice.printer.empty()) {
    printer.setPrinterName(QString::fromStdString(choice.printer));
  } else {
    // No printer installed: the preview lays pages out on PDF measures.
    printer.setOutputFormat(QPrinter::PdfFormat);
  }
  // Full-page mode puts the painter's origin at the paper's corner, which PaintReportPage expects.
  printer.setFullPage(true);
  printer.setDocName(QString::fromStdString(TitlePrinter));
  printer.setCreator("SpoolVault");
  // The copy count is at least 1.
  printer.setCopyCount(std::max(1, choice.copies));
}

bool TReportSystem::Generate(QPrinter& printer) {
  // Measuring with the same printer that is later painted keeps the layout's text widths and line
  // heights true to the output.
  DeviceFontMetrics metrics(&printer);
  ReportDocument doc(GeometryOf(printer), metrics);
  doc.on_page_started = [this](int page) { ShowStatus(StatusFormat, page); };
  if (OnPrint) OnPrint(*this, doc);
  // The pages are kept even after a cancel, but the result then reports failure.
  pages_ = doc.Pages();
  return !cancelled_;
}

bool TReportSystem::PaintPages(QPrinter& printer) {
  QPainter painter;
  // A painter that cannot start on the printer (for example, an unwritable PDF file) ends printing
  // with false.
  if (!painter.begin(&printer)) return false;
  // ScaleX and ScaleY are percentages; 50 halves the drawing.
  painter.scale(ScaleX / 100.0, ScaleY / 100.0);
  const double dpi = printer.resolution();
  // A last page of 0 means through the end: with first 2, last 0 and 5 pages, pages 2 to 5 are
  // painted.
  const int last = Choice.last_page > 0 ? Choice.last_page : static_cast<int>(pages_.size());
  bool first = true;
  for (const ReportPage& page : pages_) {
    if (page.number < Choice.first_page || page.number > last) continue;
    if (cancelled_) break;
    ShowStatus(StatusPrinting, page.number);
    // The first flag starts a new sheet only between painted pages, never before the first page in
    // range.
    if (!first) printer.newPage();
    first = false;
    PaintReportPage(painter, page, dpi);
  }
  painter.end();
  return !cancelled_;
}

void TReportSystem::Preview(QPrinter& printer, QWidget* parent) {
  // Printing from the preview builds a separate printer for the current printer, keeping Choice's
  // page range and copies, and closes the status window PaintPages opened.
  ReportPreviewDialog preview(TitlePreview, &printer, pages_, PreviewZoom,
                              [this] {
                                // Printing from the preview goes to the current printer.
                                QPrinter out(QPrinter::HighResolution);
                                ReportChoice c = Choice;
                                c.destination = ReportDestination::kPrinter;
                                c.printer = CurrentPrinter();
                                ConfigurePrinter(out, c);
                                PaintPages(out);
                                status_.reset();
                              },
                              parent);
  preview.exec();
}

bool TReportSystem::Execute(QWidget* parent) {
  cancelled_ = false;
  pages_.clear();
  if (ShowSetupDialog) {
    ReportChoice initial = Choice;
    if (initial.printer.empty()) initial.printer = CurrentPrinter();
    ReportSetupDialog setup(TitleSetup, InstalledPrinters(), initial, parent);
    // Cancelling the setup ends the run before any layout.
    if (setup.exec() != QDialog::Accepted) return false;
    Choice = setup.Choice();
    if (Choice.destination == ReportDestination::kPrinter && !Choice.printer.empty()) {
      // The chosen printer becomes the current one for later runs.
      printer_ = Choice.printer;
    }
  } else if (Choice.destination == ReportDestination::kPrinter) {
    Choice.printer = CurrentPrinter();
  }
  ReportChoice layout_choice = Choice;
  // The preview is laid out on the current printer's measures, so it matches what printing from it
  // produces.
  if (layout_choice.destination == ReportDestination::kPreview) layout_choice.printer = CurrentPrinter();
  QPrinter printer(QPrinter::HighResolution);
  ConfigurePrinter(printer, layout_choice);
  bool done = Generate(printer);
  if (done) {
    if (Choice.destination == ReportDestination::kPreview) {
      // The status window closes before the modal preview opens.
      status_.reset();
      Preview(printer, parent);
    } else {
      done = PaintPages(printer);
    }
  }
  status_.reset();
  // The label died with the dialog; ShowStatus rebuilds both the next time.
  status_text_ = nullptr;
  return done;
}

bool TReportDetail::Execute(TReportSystem& system, ReportDocument& doc) {
  // The detail body stops when the report system reports a cancel.
  return RunDetail(doc, Events, Sections, [&system] { return system.Cancelled(); });
}

}  // namespace sv
