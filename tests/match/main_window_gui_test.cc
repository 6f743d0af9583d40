// The program's windows driven as a person would, by object name, on a copy
// of the shipped data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>

#include "engine/data_source.h"
#include "engine/work_area.h"
#include "match/chip_panel.h"
#include "match/colour.h"
#include "match/fm_compare.h"
#include "match/fm_main.h"
#include "match/fm_scomp.h"
#include "match/match_fixture.h"
#include "match/program_start.h"
#include "platform/colour_dialog.h"
#include "platform/dialog_seam.h"
#include "platform/shell_open.h"
#include "platform/tz_edit.h"
#include "platform/tz_grid.h"
#include "platform/tz_navigator.h"
#include "platform/tz_text.h"
#include "support/sysfile.h"
#include "support/text.h"
#include "testlib/error_capture.h"
#include "testlib/gui/when_modal.h"

namespace sv {
namespace {

using Seam = MessageDialogTestSeam;

// Fixture that runs the real windows on a copy of the shipped tables, with that copy as the
// working directory. Message boxes go through the dialog seam, and shell opens are recorded in
// `opened` instead of being carried out.
class MainWindowTest : public svtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    svtest::CopyShippedTables(dir.path());
    here = std::make_unique<svtest::ScopedChdir>(dir.path());
    Seam::Reset();
    SetShellOpenHandler([this](const QUrl& url) {
      opened.push_back(url.toString().toStdString());
      return true;
    });
    // The windows are built last, after the tables are in place and the working directory has been
    // changed.
    Start();
  }
  void TearDown() override {
    // The windows are destroyed first, while the working directory is still the copied data. The
    // shell handler and directory are restored only afterwards.
    windows.reset();
    SetShellOpenHandler({});
    here.reset();
    EngineTest::TearDown();
  }

  void Start() {
    windows = std::make_unique<ProgramWindows>();
    main().show();
  }
  // A new start of the program: the windows are rebuilt from scratch on the same tables.
  void Restart() {
    windows.reset();
    Start();
  }
  Tfm_main& main() { return *windows->fm_main; }
  ProgramTables& tables() { return main().Tables(); }

  template <typename T>
  T* Find(QWidget* window, const char* name) {
    T* c = window->findChild<T*>(name);
    // A missing control is reported by name, and the null pointer is returned to the caller.
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  TTzGrid* Grid() { return Find<TTzGrid>(&main(), "TzGrid1"); }
  int Rows() { return Grid()->model()->rowCount(); }
  std::string Cell(int row, int column) {
    return Grid()->CellText(row, column).trimmed().toStdString();
  }
  int32_t Chip(const char* name) { return Find<ChipPanel>(&main(), name)->Colour(); }
  std::string Text(QWidget* window, const char* name) {
    return Find<QLabel>(window, name)->text().trimmed().toStdString();
  }

  // Palette and number chosen, then "Perform Color Match" clicked.
  void Match(const char* palette, const char* number) {
    auto* combo = Find<QComboBox>(&main(), "ComboBox1");
    // The palette is chosen by its text. findText gives -1 for an unknown text, which leaves no
    // entry selected.
    combo->setCurrentIndex(combo->findText(palette));
    auto* box = Find<TTzMaskEdit>(&main(), "TzMaskEdit1");
    // Cleared first, so typed digits are not appended to an earlier number.
    box->clear();
    QTest::keyClicks(box, number);
    QTest::mouseClick(Find<QPushButton>(&main(), "calcbutn"), Qt::LeftButton);
  }
  // "Color Blender" with a colour chosen in the colour dialog (or cancelled).
  void Blend(std::optional<QColor> colour) {
    // The handler is registered before the click, because the dialog runs modally and the click
    // only returns once it is closed. With no colour given, the dialog is cancelled.
    svtest::WhenModal("ColorDialog1", [colour](QWidget* w) {
      auto* dialog = qobject_cast<QColorDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->objectName(), "ColorDialog1");
      if (colour) {
        dialog->setCurrentColor(*colour);
        dialog->accept();
      } else {
        dialog->reject();
      }
    });
    QTest::mouseClick(Find<QPushButton>(&main(), "BitBtn1"), Qt::LeftButton);
  }
  // An OSTRA POLY thread put into the stash.
  void Own(const char* color, const char* name, int32_t onhand, const char* location) {
    // Appends a stash record. Its company and type are fixed, so it matches the lines listed for
    // the company being matched.
    TTzDbf& s = tables().ownspool;
    s.ClearRecord();
    s.SetCField("m_company", "OSTRA");
    s.SetCField("m_type", "POLY");
    s.SetCField("m_color", color);
    s.SetCField("m_name", name);
    s.SetLongField("m_onhand", onhand);
    s.SetCField("m_location", location);
    AppendLocked(s);
  }
  void SetParam(const char* field, int32_t value) {
    // Writes to the settings table's current record and saves it at once.
    tables().params.SetLongField(field, value);
    ReplaceLocked(tables().params);
  }

  svtest::TempDir dir;
  std::unique_ptr<svtest::ScopedChdir> here;
  std::unique_ptr<ProgramWindows> windows;
  std::vector<std::string> opened;
};

TEST_F(MainWindowTest, TheMainWindowOffersItsControlsByName) {
  EXPECT_EQ(main().windowTitle(), "Ostra Threads Color Match by SpoolVault");
  auto* combo = Find<QComboBox>(&main(), "ComboBox1");
  // 51 palette entries, in alphabetical order from first to last.
  ASSERT_EQ(combo->count(), 51);
  EXPECT_EQ(combo->itemText(0), "ABC");
  EXPECT_EQ(combo->itemText(50), "Wonderfil");
  EXPECT_EQ(combo->toolTip(), "Select which thread palette to match FROM");
  EXPECT_EQ(combo->maxVisibleItems(), 20);
  auto* calc = Find<QPushButton>(&main(), "calcbutn");
  EXPECT_EQ(calc->text(), "Perform Color Match");
  // As the default button, it is also triggered by Return in the number box.
  EXPECT_TRUE(calc->isDefault());
  for (auto [name, text] : {std::pair{"BitBtn1", "Color Blender"}, {"BitBtn3", "Thread Inventory"},
                            {"BitBtn2", "Tech Support Email"}, {"BitBtn4", "Ostra Website"}}) {
    EXPECT_EQ(Find<QPushButton>(&main(), name)->text(), text);
  }
  auto* bar = Find<QSlider>(&main(), "TrackBar1");
  EXPECT_EQ(bar->minimum(), 5);
  EXPECT_EQ(bar->maximum(), 30);
  const std::vector<std::string> titles = {"SOURCE", "#", "MATCH", "TYPE", "#",
                                           "NAME", "%", "STASH", "LOCATION"};
  ASSERT_EQ(Grid()->Columns().size(), titles.size());
  for (size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(Grid()->Columns()[i].title, titles[i]);
  // Widths of the first and last columns are checked.
  EXPECT_EQ(Grid()->Columns()[0].width, 131);
  EXPECT_EQ(Grid()->Columns()[8].width, 200);

  // The two links go to the edition's addresses.
  QTest::mouseClick(Find<QPushButton>(&main(), "BitBtn2"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>(&main(), "BitBtn4"), Qt::LeftButton);
  // Both link buttons hand their targets to the shell-open handler, in click order.
  EXPECT_EQ(opened, (std::vector<std::string>{"mailto:support@ostra.example",
                                              "https://www.ostra.example"}));
  // "Thread Inventory" opens what the program wires to it.
  int inventory = 0;
  // The inventory button calls whatever callback the program has set; here it is a counter.
  main().OnThreadInventory = [&inventory] { ++inventory; };
  QTest::mouseClick(Find<QPushButton>(&main(), "BitBtn3"), Qt::LeftButton);
  EXPECT_EQ(inventory, 1);
}

TEST_F(MainWindowTest, TheTrackBarStartsFromTheStoredTolerance) {
  struct Case {
    int32_t stored;
    int position;
    std::string label;
  } cases[] = {{5, 5, ""}, {2, 5, ""}, {40, 30, "30"}, {17, 17, "17"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SetParam("perc_limit", c.stored);
    Restart();
    EXPECT_EQ(Find<QSlider>(&main(), "TrackBar1")->value(), c.position);
    EXPECT_EQ(Text(&main(), "Label16"), c.label) << "empty until the bar moves";
    // Opening the window does not write the clamped value back.
    EXPECT_EQ(tables().params.GetLongField("perc_limit"), c.stored) << "kept until a request";
  }
  Match("Madeira", "1000");
  // The last case left the slider at 17, and the request stores that position.
  EXPECT_EQ(tables().params.GetLongField("perc_limit"), 17);
  Find<QSlider>(&main(), "TrackBar1")->setValue(9);
  // The label shows the value right-aligned in three characters: "  9".
  EXPECT_EQ(Find<QLabel>(&main(), "Label16")->text(), "  9") << "right-aligned in three";
}

TEST_F(MainWindowTest, AMatchFillsTheGridAndPaintsTheClosestLine) {
  Match("Madeira", "1000");
  ASSERT_GE(Rows(), 3);
  EXPECT_TRUE(Seam::Shown().empty());
  EXPECT_EQ(Cell(0, 0), "MADEIRA");
  EXPECT_EQ(Cell(0, 1), "1000");
  EXPECT_EQ(Cell(0, 2), "OSTRA");
  EXPECT_EQ(Cell(0, 4), "1016");
  EXPECT_EQ(Cell(0, 6), "1");
  EXPECT_EQ(Text(&main(), "TzText5"), "1016");
  EXPECT_EQ(Chip("source_panel"), PackColour(40, 41, 42));
  const int32_t first_match = Chip("match_panel");
  EXPECT_EQ(first_match, PackColour(40, 40, 40));
  // The number box is emptied after a request.
  EXPECT_EQ(Find<TTzMaskEdit>(&main(), "TzMaskEdit1")->text(), "") << "the box is cleared";

  // Next on the navigator moves both chips to the second line.
  QTest::mouseClick(Find<TTzNavigator>(&main(), "TzNavigator1")->Button(nbNext), Qt::LeftButton);
  // Next moves the current record, and both the texts and the chips follow it.
  EXPECT_EQ(Text(&main(), "TzText5"), Cell(1, 4));
  const int32_t second_match = Chip("match_panel");
  EXPECT_NE(second_match, first_match);

  // A click on the third row moves the texts, not the chips.
  TTzGrid* grid = Grid();
  const QRect third = grid->visualRect(grid->model()->index(2, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
  // A plain click changes the current record, so the texts follow, but the chips are repainted
  // only by the navigator.
  EXPECT_EQ(Text(&main(), "TzText5"), Cell(2, 4));
  EXPECT_EQ(Chip("match_panel"), second_match);
  // Read now, while the third row is the table's current record.
  const int32_t third_expected = tables().results.GetLongField("r_tcolor");

  // Double-clicking it opens the comparison on that line; Next Match Pair on
  // the last line keeps the last pair.
  const int last = Rows() - 1;
  const std::string last_color = Cell(last, 4);
  int32_t third_chip = -1, last_chip = -1;
  std::string compare_color;
  svtest::WhenModal("fm_compare", [&](QWidget* w) {
    auto* compare = qobject_cast<Tfm_compare*>(w);
    ASSERT_NE(compare, nullptr);
    third_chip = compare->Panel3->Colour();
    // Clicking Next Match Pair last + 2 times from the third row goes past the last line, and the
    // last pair must stay.
    for (int i = 0; i < last + 2; ++i) QTest::mouseClick(compare->BitBtn3, Qt::LeftButton);
    last_chip = compare->Panel3->Colour();
    compare_color = compare->TzText5->text().trimmed().toStdString();
    QTest::mouseClick(compare->BitBtn1, Qt::LeftButton);
  });
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(third_chip, third_expected);
  EXPECT_EQ(compare_color, last_color);
  // The comparison window moves the shared table, so the main window's text shows the last line
  // while its chips keep their earlier colours.
  EXPECT_EQ(Text(&main(), "TzText5"), last_color) << "the main window follows the table";
  EXPECT_EQ(Chip("match_panel"), second_match) << "its chips stay";
  EXPECT_EQ(last_chip, tables().results.GetLongField("r_tcolor"));
}

TEST_F(MainWindowTest, EnterInTheNumberBoxMatchesAndAnArcSourceKeepsItsPaletteName) {
  auto* combo = Find<QComboBox>(&main(), "ComboBox1");
  combo->setCurrentIndex(combo->findText("ARC Rayon"));
  auto* box = Find<TTzMaskEdit>(&main(), "TzMaskEdit1");
  QTest::keyClicks(box, "920");
  // Return in the number box starts the match through the default button.
  QTest::keyClick(box, Qt::Key_Return);
  ASSERT_GE(Rows(), 1);
  EXPECT_EQ(Cell(0, 0), "ARC RAYON");
  EXPECT_EQ(Cell(0, 1), "920");
  EXPECT_EQ(combo->currentText(), "") << "the palette's text is cleared after a request";
}

TEST_F(MainWindowTest, ExpectedConditionsAreToldInTheMessageDialog) {
  // A source not on file.
  Seam::SetNextAnswers("O");
  Match("Madeira", "99999");
  ASSERT_EQ(Seam::Shown().size(), 1u);
  EXPECT_EQ(Seam::Shown()[0].caption, "");
  EXPECT_EQ(Seam::Shown()[0].kind, "I");
  EXPECT_EQ(Seam::Shown()[0].message, "No Color Info on File");
  EXPECT_EQ(Rows(), 0);

  // Nothing within the tolerance: black chips.
  Find<QSlider>(&main(), "TrackBar1")->setValue(5);
  Seam::Reset();
  Seam::SetNextAnswers("O");
  Blend(QColor(255, 255, 0));
  ASSERT_EQ(Seam::Shown().size(), 1u);
  EXPECT_EQ(Seam::Shown()[0].caption, "Zero Match Count");
  EXPECT_EQ(Seam::Shown()[0].message, "Zero Matches Found at Current Tolerance");
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(Chip("source_panel"), 0);
  EXPECT_EQ(Chip("match_panel"), 0);

  // The comparison window on the empty list: black, and its buttons do no harm.
  svtest::ErrorCapture errors;
  int32_t left = -1, right = -1;
  svtest::WhenModal("fm_compare", [&](QWidget* w) {
    auto* compare = qobject_cast<Tfm_compare*>(w);
    ASSERT_NE(compare, nullptr);
    QTest::mouseClick(compare->BitBtn3, Qt::LeftButton);
    QTest::mouseClick(compare->BitBtn2, Qt::LeftButton);
    left = compare->Panel2->Colour();
    right = compare->Panel3->Colour();
    QTest::mouseClick(compare->BitBtn1, Qt::LeftButton);
  });
  // The double-click lands on the empty grid; the comparison window must still open.
  QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(left, 0);
  // Both chips of the comparison window are black when there are no lines.
  EXPECT_EQ(right, 0);
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
  EXPECT_EQ(tables().results.RecCount(), 0);
}

TEST_F(MainWindowTest, TheColourBlenderMatchesAPickedColourAndACancelMatchesNothing) {
  struct Case {
    QColor colour;
    const char* number;
  } cases[] = {{QColor(255, 255, 255), "16777215"}, {QColor(0, 0, 0), "0"}};
  // At the widest tolerance, so both extremes find at least one line.
  Find<QSlider>(&main(), "TrackBar1")->setValue(30);
  for (const Case& c : cases) {
    Blend(c.colour);
    ASSERT_GE(Rows(), 1);
    EXPECT_EQ(Cell(0, 0), "CUSTOMLIST");
    EXPECT_EQ(Cell(0, 1), c.number);
    EXPECT_EQ(Chip("source_panel"), static_cast<int32_t>(PackedOfColour(c.colour)));
  }
  const int rows = Rows();
  Blend(std::nullopt);
  // Cancelling the colour dialog leaves the last result as it was and shows no box.
  EXPECT_EQ(Rows(), rows) << "a cancelled dialog leaves the last result";
  EXPECT_TRUE(Seam::Shown().empty());
}

TEST_F(MainWindowTest, OwnedThreadsAreMarkedAndStashOnlyListsOnlyThem) {
  Own("1015", "MY BLACK", 2, "BOX 7");

  Match("Madeira", "1000");
  ASSERT_GE(Rows(), 2);
  EXPECT_EQ(Cell(1, 4), "1015");
  EXPECT_EQ(Cell(1, 5), "MY BLACK");
  // The stash column shows the engine's text for a true logical value, and an unowned row shows
  // something different.
  EXPECT_EQ(Cell(1, 7), LogicalTexts().true_text);
  EXPECT_EQ(Cell(1, 8), "BOX 7");
  EXPECT_NE(Cell(0, 7), Cell(1, 7));
  EXPECT_EQ(Cell(0, 8), "");

  // Stash only is switched on in the settings record, and the record is saved before the next
  // request.
  tables().params.SetLField("stashonly", true);
  ReplaceLocked(tables().params);
  Match("Madeira", "1000");
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 4), "1015");

  // Nothing owned: an empty list and no message.
  tables().ownspool.GoTop();
  DeleteLocked(tables().ownspool);
  Match("Madeira", "1000");
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(Seam::Shown().empty());
}

TEST_F(MainWindowTest, ARepeatedSourceIsAskedAboutAndResultsNeverOutliveARun) {
  // With `clearkeep` 7, every line moves to the pick list at the next request.
  SetParam("clearkeep", 7);
  Match("Madeira", "1000");
  const int rows = Rows();
  ASSERT_GT(rows, 0);
  Seam::SetNextAnswers("O");
  Match("Madeira", "99999");  // retires the lines into the pick list
  Seam::Reset();
  Seam::SetNextAnswers("N");
  Match("Madeira", "1000");
  ASSERT_EQ(Seam::Shown().size(), 1u);
  EXPECT_EQ(Seam::Shown()[0].message, "Duplicate Source Color - Use Existing Match?");
  EXPECT_EQ(Seam::Shown()[0].kind, "?");
  EXPECT_EQ(Rows(), 0);
  // Answering "N" adds one more pick-list line on top of the retired ones and lists no results.
  EXPECT_EQ(tables().picklist.RecCount(), rows + 1);

  Match("Madeira", "1016");
  // A new start empties both the results and the pick list, even after a further request.
  Restart();
  EXPECT_EQ(Rows(), 0) << "a new run starts with no results";
  EXPECT_EQ(tables().picklist.RecCount(), 0);
}

TEST_F(MainWindowTest, TheSingleChipWindowShowsAMasterThread) {
  TTzDbf& m = tables().manthread;
  // The master record is found through the order that has a 20-character company-and-number key,
  // then recoloured pure red.
  m.SetOrderTo(2);
  ASSERT_TRUE(m.Find("MADEIRA     1000    "));
  m.SetLongField("t_red", 255);
  m.SetLongField("t_green", 0);
  m.SetLongField("t_blue", 0);
  ReplaceLocked(m);
  Tfm_scomp& scomp = *windows->fm_scomp;
  int32_t chip = -1;
  std::string company;
  svtest::WhenModal("fm_scomp", [&](QWidget*) {
    chip = scomp.Panel2->Colour();
    company = scomp.TzText1->text().trimmed().toStdString();
    QTest::mouseClick(scomp.BitBtn1, Qt::LeftButton);
  });
  EXPECT_EQ(scomp.exec(), QDialog::Accepted);
  // Red 255, green 0, blue 0 packs to 255, so red is the low byte.
  EXPECT_EQ(chip, 255);
  EXPECT_EQ(company, "MADEIRA");

  svtest::WhenModal("fm_scomp", [&](QWidget*) {
    chip = scomp.Panel2->Colour();
    company = scomp.TzText1->text().toStdString();
    QTest::mouseClick(scomp.BitBtn1, Qt::LeftButton);
  });
  // Called directly, the chip window paints the given packed colour and shows the given company.
  scomp.ShowThreadChip(PackColour(1, 2, 3), "OSTRA", "1016");
  EXPECT_EQ(chip, PackColour(1, 2, 3));
  EXPECT_EQ(company, "OSTRA");
}

TEST_F(MainWindowTest, ThreadInventoryOpensTheStashWhoseDoubleClickShowsTheChip) {
  Own("1015", "", 1, "");
  // The master's colour of that thread, as the chip window must paint it.
  TTzDbf& m = tables().manthread;
  m.SetOrderTo(2);
  ASSERT_TRUE(m.Find("OSTRA       1015    "));
  // The chip must be packed from the master's red, green and blue fields for that thread.
  const int32_t expected = PackColour(static_cast<int>(m.GetLongField("t_red")),
                                      static_cast<int>(m.GetLongField("t_green")),
                                      static_cast<int>(m.GetLongField("t_blue")));

  std::string stash_window, chip_window;
  int32_t chip = -1;
  svtest::WhenModal("fm_ownspool", [&](QWidget* stash) {
    stash_window = stash->objectName().toStdString();
    auto* grid = stash->findChild<TTzGrid*>("TzGrid1");
    ASSERT_NE(grid, nullptr);
    // The grid is synced before reading its rows, so the stash record just added is listed.
    grid->SyncNow();
    // The chip window is awaited inside the stash window's handler, because the stash window is
    // still modal when the double-click opens the chip window.
    svtest::WhenModal("fm_scomp", [&](QWidget* scomp) {
      chip_window = scomp->objectName().toStdString();
      chip = windows->fm_scomp->Panel2->Colour();
      QTest::mouseClick(windows->fm_scomp->BitBtn1, Qt::LeftButton);
    });
    ASSERT_GT(grid->model()->rowCount(), 0);
    const QRect cell = grid->visualRect(grid->model()->index(0, 2));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Closes the stash window so the outer click returns.
    QTest::mouseClick(stash->findChild<QPushButton*>("BitBtn4"), Qt::LeftButton);
  });
  QTest::mouseClick(Find<QPushButton>(&main(), "BitBtn3"), Qt::LeftButton);
  EXPECT_EQ(stash_window, "fm_ownspool");
  EXPECT_EQ(chip_window, "fm_scomp");
  EXPECT_EQ(chip, expected);
}

TEST_F(MainWindowTest, TabWalksTheControlsInReadingOrder) {
  // The window must be active for keyboard focus to move between its controls.
  QApplication::setActiveWindow(&main());
  auto* combo = Find<QComboBox>(&main(), "ComboBox1");
  combo->setFocus();
  const std::vector<std::string> expected = {"TzMaskEdit1", "TrackBar1", "calcbutn", "BitBtn1"};
  for (const std::string& name : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
  }
}

// The start before the windows: the data folder.
class DataFolderStartTest : public svtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Seam::Reset();
  }
  // The shipped folder's parent; the lookup tested in the data-folder tests finds the tables from
  // there.
  std::string program_folder = std::string(SV_SHIPPED_DATA_DIR) + "/..";
  svtest::TempDir home;
};

TEST_F(DataFolderStartTest, AFirstStartSeedsTheFolderAndALaterOneKeepsTheStash) {
  const std::string folder = home.File("SpoolVault");
  int status = 0;
  {
    // Each start enters the folder from the temporary home, and the scope puts the working
    // directory back afterwards.
    svtest::ScopedChdir back(home.path());
    ASSERT_TRUE(EnterDataFolder(folder, program_folder, &status));
    ProgramWindows windows;
    TTzDbf& s = windows.fm_main->Tables().ownspool;
    s.ClearRecord();
    s.SetCField("m_company", "OSTRA");
    s.SetCField("m_color", "1016");
    AppendLocked(s);
  }
  {
    svtest::ScopedChdir back(home.path());
    ASSERT_TRUE(EnterDataFolder(folder, program_folder, &status));
    ProgramWindows windows;
    // The stash record added in the first start is still there in the second.
    EXPECT_EQ(windows.fm_main->Tables().ownspool.RecCount(), 1);
  }
  EXPECT_TRUE(Seam::Shown().empty());
}

TEST_F(DataFolderStartTest, ASecondCopyIsRefusedNamingTheFileAndNothingIsTouched) {
  const std::string folder = home.File("SpoolVault");
  int status = 0;
  svtest::ScopedChdir back(home.path());
  ASSERT_TRUE(EnterDataFolder(folder, program_folder, &status));
  auto first = std::make_unique<ProgramWindows>();
  first->fm_main->show();
  Seam::SetNextAnswers("O");
  // While the first copy has its tables open, a second start is refused with status 32. The box
  // names the held table and the folder.
  EXPECT_FALSE(EnterDataFolder(folder, program_folder, &status));
  EXPECT_EQ(status, 32);
  ASSERT_EQ(Seam::Shown().size(), 1u);
  EXPECT_NE(Seam::Shown()[0].message.find("mnthread.svx in " + folder), std::string::npos)
      << Seam::Shown()[0].message;
  // The first copy goes on working.
  auto* combo = first->fm_main->ComboBox1;
  combo->setCurrentIndex(combo->findText("Madeira"));
  first->fm_main->TzMaskEdit1->setText("1000");
  // The first copy's tables were not disturbed, so a match still lists lines.
  first->fm_main->calcbutn->click();
  EXPECT_GT(first->fm_main->Tables().results.RecCount(), 0);
}

TEST_F(DataFolderStartTest, AFolderThatCannotBeUsedIsNamedInABox) {
  svtest::WriteBytes(home.File("file"), {1});
  const std::string folder = home.File("file/SpoolVault");
  int status = 0;
  Seam::SetNextAnswers("O");
  // A folder that cannot be created fails before any window opens and is reported in an "H" box
  // with the path and the system's reason.
  EXPECT_FALSE(EnterDataFolder(folder, program_folder, &status));
  EXPECT_NE(status, 0);
  ASSERT_EQ(Seam::Shown().size(), 1u);
  EXPECT_EQ(Seam::Shown()[0].kind, "H");
  EXPECT_NE(Seam::Shown()[0].message.find(folder), std::string::npos);
  EXPECT_NE(Seam::Shown()[0].message.find("Not a directory"), std::string::npos);
}

// The tables open on a thread of their own while the splash window is drawn:
// a damaged table there halts the program with the engine's box, shown by
// the window thread and answered by the user, and its code.
TEST_F(DataFolderStartTest, ADamagedTableHaltsTheStartWithTheEnginesBox) {
  // The threadsafe style runs the death test body in a freshly started copy of the test program,
  // so the child gets a clean application state and its own threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string folder = home.File("SpoolVault");
  int status = 0;
  {
    svtest::ScopedChdir back(home.path());
    ASSERT_TRUE(EnterDataFolder(folder, program_folder, &status));
  }
  std::vector<uint8_t> bytes = svtest::ReadBytes(folder + "/mnthread.svx");
  // The first byte is overwritten so the table no longer opens.
  bytes[0] = 0;  // not a version byte
  svtest::WriteBytes(folder + "/mnthread.svx", bytes);
  svtest::ScopedChdir back(home.path());
  EXPECT_EXIT(
      {
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
          // Every 20 ms, the timer presses Return on the engine's box if it is the active modal
          // widget. This lets the box be answered while the program halts.
          QWidget* box = QApplication::activeModalWidget();
          if (box != nullptr && box->objectName() == "EngineBox") QTest::keyClick(box, Qt::Key_Return);
        });
        answer.start(20);
        RunProgram({"spoolvault", "--data", QString::fromStdString(folder)});
      },
      ::testing::ExitedWithCode(210), "");
}

}  // namespace
}  // namespace sv
