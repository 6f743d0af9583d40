/*
 * Tests the report system from page texts and printer matching through to finished output.
 * NumberedRows installs an OnPrint body built from TReportDetail events: a title once, a header
 * that carries the page number at the start of each page, then one line per row until row_after
 * says stop. Execute first shows the setup window, which the tests answer by object name with
 * WhenModal. A PDF file chosen there is read back word by word, and the preview is driven through
 * its buttons.
 */
#include "platform/report_system.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest/QTest>
#include <filesystem>

#include "platform/report_dialogs.h"
#include "platform/report_paint.h"
#include "testlib/gui/pdf_words.h"
#include "testlib/gui/when_modal.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

TEST(ReportTextTest, PageNumbersReplaceEveryMark) {
  EXPECT_EQ(PageText("Generating page %p", 3), "Generating page 3");
  // Every "%p" is replaced, not only the first one.
  EXPECT_EQ(PageText("%p of %p", 12), "12 of 12");
  EXPECT_EQ(PageText("no mark", 1), "no mark");
}

TEST(ReportPrinterTest, AStoredNameSelectsTheFirstPrinterHoldingIt) {
  // A name is matched case-insensitively against either the printer's name or its description, and
  // the first printer in the list that holds it wins. "LASER" picks 0 over Laser2, "USB" is found
  // only in the third description, and an empty name matches nothing.
  const std::vector<InstalledPrinter> printers = {{"Office_Laser", "Office_Laser on ipp://a"},
                                                  {"SpoolVaultPDF", "SpoolVaultPDF on "},
                                                  {"Laser2", "Laser2 on usb"}};
  const struct {
    const char* name;
    int expected;
  } cases[] = {{"", -1},         {"Nothing", -1}, {"office", 0},         {"LASER", 0},
               {"laser2", 2},    {"pdf", 1},      {"SpoolVaultPDF on", 1}, {"USB", 2}};
  for (const auto& c : cases) EXPECT_EQ(PrinterMatching(printers, c.name), c.expected) << c.name;
}

TEST(ReportPrinterTest, AnUnknownOrEmptyNameKeepsTheCurrentPrinter) {
  TReportSystem sys;
  const std::string before = sys.CurrentPrinter();
  // A failed selection returns false and leaves the printer that was already chosen.
  EXPECT_FALSE(sys.SelectPrinter(""));
  EXPECT_FALSE(sys.SelectPrinter("No Such Printer Anywhere"));
  EXPECT_EQ(sys.CurrentPrinter(), before);
}

// A body of numbered rows, enough for `rows` lines.
void NumberedRows(TReportSystem& sys, int rows, std::vector<std::string>* statuses = nullptr) {
  // Runs inside Execute. The detail's events below all share this call's row counter.
  sys.OnPrint = [rows, statuses](TReportSystem& s, ReportDocument& doc) {
    TReportDetail detail;
    int row = 0;
    detail.Events.body_header = [](ReportDocument& d) {
      d.SetFont("arial", 14);
      d.PrintCenter("Numbered Rows", d.PageWidth() / 2);
      d.NewLine();
    };
    // first is true at the start of each page. That is where the header with the page number goes,
    // and where the text of any visible status window is captured.
    detail.Events.row_print = [&, statuses](ReportDocument& d, bool first) {
      if (first) {
        d.SetFont("arial", 12);
        d.AdjustLine();
        d.ClearTabs();
        d.SetTab(0.5, Justify::kCenter, 2, 0, kBoxAll, 10);
        d.PrintTab("Header" + std::to_string(d.CurrentPage()));
        d.NewLine();
        if (statuses != nullptr) {
          for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "ReportStatus" || !w->isVisible()) continue;
            statuses->push_back(w->windowTitle().toStdString() + ": " +
                                w->findChild<QLabel*>("StatusText")->text().toStdString());
          }
        }
      }
      d.PrintCenter("Row" + std::to_string(row), 2);
      d.NewLine();
    };
    // Ends the body once rows lines are out: rows 0 to rows - 1, so 120 rows print 120 lines.
    detail.Events.row_after = [&](ReportDocument&, bool& valid) { valid = ++row < rows; };
    detail.Execute(s, doc);
  };
}

class ReportFileTest : public ::testing::Test {
 protected:
  std::string Pdf() const { return dir_.File("listing.pdf"); }
  // Answers the setup window: a PDF file, and optionally a page range.
  void ChooseFile(int from = 0, int to = 0, int copies = 1) {
    // Picks file output by object name and types the PDF path. A page range is set only when from
    // is above 0.
    svtest::WhenModal("ReportSetup", [this, from, to, copies](QWidget* w) {
      EXPECT_EQ(w->windowTitle(), "Report Setup");
      QTest::mouseClick(w->findChild<QRadioButton*>("DestFile"), Qt::LeftButton);
      auto* name = w->findChild<QLineEdit*>("FileName");
      name->clear();
      QTest::keyClicks(name, QString::fromStdString(Pdf()));
      if (from > 0) {
        QTest::mouseClick(w->findChild<QRadioButton*>("PageRange"), Qt::LeftButton);
        w->findChild<QSpinBox*>("FromPage")->setValue(from);
        w->findChild<QSpinBox*>("ToPage")->setValue(to);
      }
      w->findChild<QSpinBox*>("Copies")->setValue(copies);
      QTest::mouseClick(w->findChild<QPushButton*>("SetupOk"), Qt::LeftButton);
    });
  }
  svtest::TempDir dir_;
};

TEST_F(ReportFileTest, AFileChosenInTheSetupHoldsEveryPageWithItsStatus) {
  TReportSystem sys;
  std::vector<std::string> statuses;
  NumberedRows(sys, 120, &statuses);
  ChooseFile();
  ASSERT_TRUE(sys.Execute());
  const svtest::PdfText pdf = svtest::ReadPdfWords(Pdf());
  // 120 rows do not fit on one page, so at least two pages are needed.
  ASSERT_GE(pdf.pages, 2);
  EXPECT_EQ(pdf.pages, static_cast<int>(sys.Pages().size()));
  // The title prints only once, so page 2 starts directly with its header.
  EXPECT_EQ(pdf.Lines(1).at(0), "Numbered Rows");
  EXPECT_EQ(pdf.Lines(1).at(1), "Header1");
  EXPECT_EQ(pdf.Lines(2).at(0), "Header2");
  int rows = 0;
  for (int p = 1; p <= pdf.pages; ++p) {
    // rfind at position 0 tests for the "Row" prefix, so only body lines are counted.
    for (const std::string& line : pdf.Lines(p)) rows += line.rfind("Row", 0) == 0;
    // Every page keeps at least 72 units clear below its lowest word.
    EXPECT_LE(pdf.LowestWord(p), pdf.height - 72) << "page " << p;
  }
  EXPECT_EQ(rows, 120);
  ASSERT_GE(statuses.size(), 2u);
  EXPECT_EQ(statuses[0], "Report Status: Generating page 1");
  EXPECT_EQ(statuses[1], "Report Status: Generating page 2");
}

TEST_F(ReportFileTest, APageRangeWritesOnlyThosePages) {
  TReportSystem sys;
  NumberedRows(sys, 200);
  // With pages 2 to 2, the file holds one page even though the report produced all of its pages.
  ChooseFile(2, 2);
  ASSERT_TRUE(sys.Execute());
  ASSERT_GE(sys.Pages().size(), 3u);
  const svtest::PdfText pdf = svtest::ReadPdfWords(Pdf());
  EXPECT_EQ(pdf.pages, 1);
  EXPECT_EQ(pdf.Lines(1).at(0), "Header2");
}

TEST_F(ReportFileTest, CancelInTheSetupProducesNothing) {
  TReportSystem sys;
  bool printed = false;
  sys.OnPrint = [&](TReportSystem&, ReportDocument&) { printed = true; };
  // Cancel makes Execute return false before OnPrint runs, so no file is written.
  svtest::WhenModal("ReportSetup", [](QWidget* w) {
    QTest::mouseClick(w->findChild<QPushButton*>("SetupCancel"), Qt::LeftButton);
  });
  EXPECT_FALSE(sys.Execute());
  EXPECT_FALSE(printed);
  EXPECT_FALSE(std::filesystem::exists(Pdf()));
}

TEST(ReportPreviewTest, OpensAtFullSizeAndWalksThePages) {
  TReportSystem sys;
  NumberedRows(sys, 150);
  // The preset destination must show as the checked choice in the setup window.
  sys.Choice.destination = ReportDestination::kPreview;
  std::vector<std::string> seen;
  double zoom = 0;
  QString title;
  svtest::WhenModal("ReportSetup", [](QWidget* w) {
    EXPECT_TRUE(w->findChild<QRadioButton*>("DestPreview")->isChecked());
    QTest::mouseClick(w->findChild<QPushButton*>("SetupOk"), Qt::LeftButton);
  });
  // The preview comes after the setup window has gone.
  QTimer::singleShot(0, [&] {
    svtest::WhenModal("ReportPreview", [&](QWidget* w) {
      title = w->windowTitle();
      auto* preview = w->findChild<QPrintPreviewWidget*>("PreviewWidget");
      zoom = preview->zoomFactor();
      auto* label = w->findChild<QLabel*>("PageLabel");
      seen.push_back(label->text().toStdString());
      // The page is shown from its top: the title is in view.
      auto* view = preview->findChild<QGraphicsView*>();
      // The part of the scene in view. A page is taken to be a top-level item taller than 100, and
      // the highest page top must fall inside the view.
      const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
      double top_of_page = 1e9;
      for (QGraphicsItem* item : view->scene()->items()) {
        if (item->parentItem() == nullptr && item->sceneBoundingRect().height() > 100) {
          top_of_page = std::min(top_of_page, item->sceneBoundingRect().top());
        }
      }
      EXPECT_GE(top_of_page, visible.top());
      // Next goes to 2, Last to n, Prior to n - 1 and First back to 1. Each step records the label
      // and the preview's own page number.
      for (const char* button : {"NextPage", "LastPage", "PriorPage", "FirstPage"}) {
        QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
        seen.push_back(label->text().toStdString() + " @" + std::to_string(preview->currentPage()));
      }
      QTest::mouseClick(w->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    }, 400);
  });
  EXPECT_TRUE(sys.Execute());
  const int n = static_cast<int>(sys.Pages().size());
  ASSERT_GE(n, 3);
  const std::string of = " of " + std::to_string(n);
  EXPECT_EQ(title, "Report Preview");
  // A zoom factor of 1.0 means the preview opens at full size.
  EXPECT_DOUBLE_EQ(zoom, 1.0);
  EXPECT_EQ(seen, (std::vector<std::string>{"Page 1" + of, "Page 2" + of + " @2",
                                            "Page " + std::to_string(n) + of + " @" + std::to_string(n),
                                            "Page " + std::to_string(n - 1) + of + " @" + std::to_string(n - 1),
                                            "Page 1" + of + " @1"}));
}

}  // namespace
}  // namespace sv
