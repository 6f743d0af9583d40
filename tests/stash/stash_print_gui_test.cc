// The stash listing printed for real: to a PDF file chosen in the setup
// window, and through the CUPS queue SpoolVaultPDF (scripts/cups.sh) chosen
// by the printer name in the settings; each PDF is read back as text.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "match/table_locks.h"
#include "stash/stash_editor.h"
#include "stash/stash_report.h"
#include "stash_fixture.h"
#include "testlib/gui/pdf_words.h"
#include "testlib/gui/when_modal.h"
#include "testlib/scripted_port.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// PDF text comes back as words joined by single blanks, not by "|" as in the layout test.
const char kTitles[] = "Company Number Type Name OnHand Location";

class StashPrintTest : public svtest::StashTablesTest {
 protected:
  StashPrintTest() {
    // The real report runs with the printer name that Print passes.
    editor_.run_listing = [this](const std::string& printer) { report_.Run(printer); };
  }
  // The PDF is written inside the fixture's temporary folder.
  std::string Pdf() const { return dir_.File("stash.pdf"); }

  // Prints through the editor's Print, answering the setup with a file.
  svtest::PdfText PrintToFile() {
    // The handler is registered before Print so that, once the modal setup window opens, it picks
    // the file destination, enters the path and presses OK.
    svtest::WhenModal("ReportSetup", [this](QWidget* w) {
      QTest::mouseClick(w->findChild<QRadioButton*>("DestFile"), Qt::LeftButton);
      auto* name = w->findChild<QLineEdit*>("FileName");
      name->setText(QString::fromStdString(Pdf()));
      QTest::mouseClick(w->findChild<QPushButton*>("SetupOk"), Qt::LeftButton);
    });
    editor_.Print();
    return svtest::ReadPdfWords(Pdf());
  }

  // Checks what every page shows above its rows and returns the rows.
  std::vector<std::string> Rows(const svtest::PdfText& pdf) {
    std::vector<std::string> rows;
    for (int p = 1; p <= pdf.pages; ++p) {
      const auto lines = pdf.Lines(p);
      size_t at = 0;
      if (p == 1) {
        EXPECT_EQ(lines.at(at++), "SpoolVault - OwnSpool Database");
      }
      // Word extraction collapses the padding, so "Page #   1" reads "Page # 1".
      EXPECT_EQ(lines.at(at++), "Page # " + std::to_string(p));
      EXPECT_EQ(lines.at(at++), kTitles) << "page " << p;
      for (; at < lines.size(); ++at) {
        EXPECT_NE(lines[at], "SpoolVault - OwnSpool Database") << "title on page " << p;
        rows.push_back(lines[at]);
      }
      // PDF units are points, 72 to the inch, so height - 72 is one inch above the bottom edge.
      EXPECT_LE(pdf.LowestWord(p), pdf.height - 72) << "below 1.0 inch above the bottom, page " << p;
    }
    return rows;
  }

  svtest::ScriptedPort port_;
  StashEditor editor_{tables(), port_};
  StashReport report_{tables().ownspool};
};

TEST_F(StashPrintTest, ThreeThreadsUnderBoxedShadedTitles) {
  AddStash({{"OSTRA", "RAYON", "RED", "300", 2, "BOX A"},
            {"MADEIRA", "POLY", "BLUE", "100", 1, "SHELF"},
            {"OSTRA", "POLY", "GREEN", "200", 12, "BOX B"},
            {"OSTRA", "METAL", "GOLD", "100", 1, ""}});
  editor_.FormShow();
  // Starting on the second row shows that the listing begins at the top and that Print returns to
  // the first row.
  tables().ownspool.Skip(1);
  const svtest::PdfText pdf = PrintToFile();
  ASSERT_EQ(pdf.pages, 1);
  EXPECT_EQ(Rows(pdf), (std::vector<std::string>{"OSTRA 100 METAL GOLD 1", "OSTRA 200 POLY GREEN 12 BOX B",
                                                 "OSTRA 300 RAYON RED 2 BOX A"}));
  EXPECT_EQ(svtest::StashLine(tables().ownspool), "OSTRA|METAL|GOLD|100|1|") << "back on the first";
  // "Page #" and the number three blanks apart.
  const svtest::PdfWord* hash = pdf.Find(1, "#");
  const svtest::PdfWord* one = pdf.Find(1, "1");
  ASSERT_TRUE(hash && one);
  // The number sits more than 8 points after the "#", so the padding survives in the printout.
  EXPECT_GT(one->x_min - hash->x_max, 8.0);

  // The title cells are shaded and boxed, the rows are not.
  const std::string png = dir_.File("page");
  // The page is rendered at 144 dpi, twice the 72-point unit, which is why grey doubles its
  // coordinates; pdftoppm adds "-1.png" for page 1.
  svtest::CommandOutput("pdftoppm -r 144 -f 1 -l 1 -png '" + Pdf() + "' '" + png + "'");
  QImage page(QString::fromStdString(png + "-1.png"));
  ASSERT_FALSE(page.isNull());
  const svtest::PdfWord* company = pdf.Find(1, "Company");
  const svtest::PdfWord* ostra = pdf.Find(1, "OSTRA");
  ASSERT_TRUE(company && ostra);
  // Gives the gray level of the pixel at a point position, from 0 for black to 255 for white.
  auto grey = [&](double x, double y) { return qGray(page.pixel(int(x * 2), int(y * 2))); };
  const double title_y = (company->y_min + company->y_max) / 2;
  const double row_y = (ostra->y_min + ostra->y_max) / 2;
  // Inside the title cell the background is light grey, between 200 and 250, while a row's
  // background is pure white.
  EXPECT_GT(grey(40, title_y), 200);
  EXPECT_LT(grey(40, title_y), 250) << "10 % shade";
  EXPECT_EQ(grey(40, row_y), 255) << "rows unshaded";
  int darkest = 255;
  // Scans around 36 points (0.5 inch) for the left border line of the first title box.
  for (double x = 34; x <= 38; x += 0.5) darkest = std::min(darkest, grey(x, title_y));
  EXPECT_LT(darkest, 150) << "left border line at 0.5 inch";
}

TEST_F(StashPrintTest, OneHundredFiftyThreadsOverSeveralPages) {
  std::vector<svtest::StashRow> rows;
  for (int i = 150; i >= 1; --i) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "%04d", i);
    // Every row has the same name and quantity, so the exact line check at position i - 1 tests
    // the colour order alone.
    rows.push_back({"OSTRA", "POLY", "SHADE", colour, 1, "BIN"});
  }
  AddStash(rows);
  editor_.FormShow();
  const svtest::PdfText pdf = PrintToFile();
  ASSERT_GE(pdf.pages, 2);
  const auto printed = Rows(pdf);
  ASSERT_EQ(printed.size(), 150u);
  for (int i = 1; i <= 150; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "OSTRA %04d POLY SHADE 1 BIN", i);
    EXPECT_EQ(printed[static_cast<size_t>(i - 1)], line);
  }
}

TEST_F(StashPrintTest, AnEmptyFilteredStashPrintsTheHeadersAndOneBlankLine) {
  AddStash({{"MADEIRA", "POLY", "BLUE", "100", 1, "SHELF"}});
  editor_.FormShow();
  const svtest::PdfText pdf = PrintToFile();
  ASSERT_EQ(pdf.pages, 1);
  EXPECT_EQ(Rows(pdf), (std::vector<std::string>{"0"}));
  // Printing leaves the stash file unchanged.
  EXPECT_EQ(StashFileAfterRestart(), (std::vector<std::string>{"MADEIRA|POLY|BLUE|100|1|SHELF"}));
}

TEST_F(StashPrintTest, TheListingFollowsATypeClick) {
  AddStash({{"OSTRA", "RAYON", "RED", "100", 2, ""},
            {"OSTRA", "METAL", "GOLD", "300", 1, ""},
            {"OSTRA", "POLY", "GREEN", "200", 3, ""}});
  editor_.FormShow();
  editor_.TitleClick(StashEditor::kType);
  EXPECT_EQ(Rows(PrintToFile()), (std::vector<std::string>{"OSTRA 300 METAL GOLD 1", "OSTRA 200 POLY GREEN 3",
                                                            "OSTRA 100 RAYON RED 2"}));
}

// Where cups-pdf writes: the Out folder of its settings with the home of
// the user it writes for (root's for jobs from root), and its anonymous
// folder.
std::vector<fs::path> CupsPdfFolders() {
  std::vector<fs::path> folders;
  std::ifstream conf("/etc/cups/cups-pdf.conf");
  std::string line;
  while (std::getline(conf, line)) {
    // Only "Out " settings are used, and ${HOME} is replaced by HOME, or by /root when HOME is
    // unset.
    if (line.rfind("Out ", 0) != 0) continue;
    std::string out = TrimText(line.substr(4));
    const char* home = std::getenv("HOME");
    const size_t at = out.find("${HOME}");
    if (at != std::string::npos) out.replace(at, 7, home != nullptr ? home : "/root");
    folders.emplace_back(out);
  }
  // The anonymous folder is always searched as well.
  folders.emplace_back("/var/spool/cups-pdf/ANONYMOUS");
  return folders;
}

bool HaveQueue() {
  // lpstat names the queue in its output only when the queue exists.
  return svtest::CommandOutput("lpstat -p SpoolVaultPDF 2>/dev/null").find("SpoolVaultPDF") !=
         std::string::npos;
}

// The queue's PDF of a job started after `started`, waited for up to 30 s.
fs::path QueuedPdf(fs::file_time_type started) {
  // 300 rounds with a 100 ms sleep wait at least 30 s. The folders are reread each round, since a
  // folder may appear only once the job is written.
  for (int i = 0; i < 300; ++i) {
    for (const fs::path& folder : CupsPdfFolders()) {
      std::error_code ec;
      // With the error_code, a missing folder yields an empty listing instead of throwing.
      for (const auto& e : fs::directory_iterator(folder, ec)) {
        // Only PDFs written since the job started, whose names begin with the report's job title,
        // count; older files in the same folders are ignored.
        if (e.path().extension() == ".pdf" && e.last_write_time() >= started &&
            e.path().filename().string().rfind("ReportPrinter_Report", 0) == 0) {
          // A pause lets the queue finish writing the file before it is read.
          std::this_thread::sleep_for(std::chrono::milliseconds(500));  // finished writing
          return e.path();
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // An empty path means nothing arrived in time; callers assert that the path is not empty.
  return {};
}

const std::vector<svtest::StashRow> kThreeThreads = {{"OSTRA", "RAYON", "RED", "300", 2, "BOX A"},
                                                     {"OSTRA", "POLY", "GREEN", "200", 12, "BOX B"},
                                                     {"OSTRA", "METAL", "GOLD", "100", 1, "DRAWER"}};
// The expected rows are in colour order, not in the order they were added.
const std::vector<std::string> kThreeLines = {"OSTRA 100 METAL GOLD 1 DRAWER",
                                              "OSTRA 200 POLY GREEN 12 BOX B",
                                              "OSTRA 300 RAYON RED 2 BOX A"};

TEST_F(StashPrintTest, PrintsThroughTheQueueNamedInTheSettings) {
  if (!HaveQueue()) GTEST_SKIP() << "no SpoolVaultPDF queue; scripts/cups.sh adds it";
  AddStash(kThreeThreads);
  // The settings give the queue name in lower case, and the setup window is expected to preselect
  // the printer destination spelled as the queue itself.
  tables().params.SetCField("fullpage", "spoolvaultpdf");
  StoreCurrentRecord(tables().params);
  // The time is taken before printing so QueuedPdf ignores older output.
  const auto started = fs::file_time_type::clock::now();
  QString chosen;
  svtest::WhenModal("ReportSetup", [&](QWidget* w) {
    EXPECT_TRUE(w->findChild<QRadioButton*>("DestPrinter")->isChecked());
    chosen = w->findChild<QComboBox*>("PrinterList")->currentText();
    QTest::mouseClick(w->findChild<QPushButton*>("SetupOk"), Qt::LeftButton);
  });
  editor_.FormShow();
  editor_.Print();
  EXPECT_EQ(chosen, "SpoolVaultPDF");
  const fs::path pdf = QueuedPdf(started);
  ASSERT_FALSE(pdf.empty()) << "no PDF from the queue";
  EXPECT_EQ(Rows(svtest::ReadPdfWords(pdf.string())), kThreeLines);
  fs::remove(pdf);
}

TEST_F(StashPrintTest, ThePreviewPrintsToTheSelectedQueue) {
  if (!HaveQueue()) GTEST_SKIP() << "no SpoolVaultPDF queue; scripts/cups.sh adds it";
  AddStash(kThreeThreads);
  tables().params.SetCField("fullpage", "SpoolVault");
  StoreCurrentRecord(tables().params);
  const auto started = fs::file_time_type::clock::now();
  // Here setup chooses the preview, and the job reaches the queue only through the preview's Print
  // button.
  svtest::WhenModal("ReportSetup", [](QWidget* w) {
    QTest::mouseClick(w->findChild<QRadioButton*>("DestPreview"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>("SetupOk"), Qt::LeftButton);
  });
  // The preview handler is registered from the event loop, which first runs once Print's modal
  // setup window is open.
  QTimer::singleShot(0, [] {
    svtest::WhenModal("ReportPreview", [](QWidget* w) {
      // Prints from the preview and then closes it, so that Print can return.
      QTest::mouseClick(w->findChild<QPushButton*>("PrintButton"), Qt::LeftButton);
      QTest::mouseClick(w->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    }, 400);
  });
  editor_.FormShow();
  editor_.Print();
  const fs::path pdf = QueuedPdf(started);
  ASSERT_FALSE(pdf.empty()) << "no PDF from the queue";
  EXPECT_EQ(Rows(svtest::ReadPdfWords(pdf.string())), kThreeLines);
  // The queue's PDF is removed so later runs cannot pick it up.
  fs::remove(pdf);
}

}  // namespace
}  // namespace sv
