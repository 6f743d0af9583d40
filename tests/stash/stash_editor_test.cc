/*
 * Tests the stash editor over four threads, three of one company and one of another. FormShow
 * shows only the first company, ordered by colour from the first row. Title clicks switch the
 * index, a double-click looks the thread up in the master table, deleting asks through the port
 * first, and each handler that leaves a row stores its pending grid edit. ScriptedPort answers and
 * records the message boxes, and StashFileAfterRestart shows what reached the file.
 */
#include "stash/stash_editor.h"

#include <gtest/gtest.h>

#include "match/table_locks.h"
#include "stash_fixture.h"
#include "testlib/error_capture.h"
#include "testlib/scripted_port.h"

namespace sv {
namespace {

using svtest::ListRow;
using svtest::StashRow;

class StashEditorTest : public svtest::StashTablesTest {
 protected:
  StashEditorTest() {
    // Record order matters: restart reads return rows in this order, and the brand filter hides
    // the second row.
    AddStash({{"OSTRA", "RAYON", "RED", "300", 2, "BOX A"},
              {"MADEIRA", "POLY", "BLUE", "100", 1, "SHELF"},
              {"OSTRA", "POLY", "GREEN", "200", 3, "BOX B"},
              {"OSTRA", "METAL", "GOLD", "100", 1, ""}});
  }
  std::string Current() { return svtest::StashLine(tables().ownspool); }

  svtest::ScriptedPort port_;
  StashEditor editor_{tables(), port_};
};

TEST_F(StashEditorTest, ShowsTheBrandsThreadsByColourNumberFromTheFirst) {
  editor_.FormShow();
  // GOLD and the hidden row share colour 100, but only GOLD passes the filter, so it comes first.
  EXPECT_EQ(Current(), "OSTRA|METAL|GOLD|100|1|");
  EXPECT_EQ(tables().ownspool.CurrentOrder(), 1);
  EXPECT_EQ(Visible(tables().ownspool),
            (std::vector<std::string>{"OSTRA|METAL|GOLD|100|1|", "OSTRA|POLY|GREEN|200|3|BOX B",
                                      "OSTRA|RAYON|RED|300|2|BOX A"}));
}

TEST_F(StashEditorTest, TitleClicksSortByCompanyTypeOrColourAndOthersKeepTheOrder) {
  struct Case {
    int column;
    int order;
    const char* first;
  };
  // Type and Quantity map to order 2, Colour and Name to order 3, and Company and Location to
  // order 1. GOLD heads every one because it sorts first by colour and also by type (METAL before
  // POLY and RAYON).
  const Case cases[] = {
      {StashEditor::kType, 2, "OSTRA|METAL|GOLD|100|1|"},
      {StashEditor::kQuantity, 2, "OSTRA|METAL|GOLD|100|1|"},
      {StashEditor::kColor, 3, "OSTRA|METAL|GOLD|100|1|"},
      {StashEditor::kName, 3, "OSTRA|METAL|GOLD|100|1|"},
      {StashEditor::kCompany, 1, "OSTRA|METAL|GOLD|100|1|"},
      {StashEditor::kLocation, 1, "OSTRA|METAL|GOLD|100|1|"},
  };
  editor_.FormShow();
  for (const Case& c : cases) {
    // Moving two rows down first shows that each click returns to the top rather than keeping the
    // position.
    tables().ownspool.Skip(2);  // the click returns to the first row
    editor_.TitleClick(c.column);
    EXPECT_EQ(tables().ownspool.CurrentOrder(), c.order) << c.column;
    EXPECT_EQ(Current(), c.first) << c.column;
  }
  editor_.TitleClick(StashEditor::kType);
  EXPECT_EQ(Visible(tables().ownspool),
            (std::vector<std::string>{"OSTRA|METAL|GOLD|100|1|", "OSTRA|POLY|GREEN|200|3|BOX B",
                                      "OSTRA|RAYON|RED|300|2|BOX A"}));
  tables().ownspool.SetCField("m_type", "AAA");  // the type order follows the key
  StoreCurrentRecord(tables().ownspool);
  editor_.TitleClick(StashEditor::kLocation);
  EXPECT_EQ(Current(), "OSTRA|METAL|GOLD|100|1|");
}

TEST_F(StashEditorTest, DoubleClickShowsTheMasterThreadOrNoColorInfo) {
  // Only GREEN 200 and RED 300 exist in the master; GOLD 100 has no master entry.
  AddMaster({{"OSTRA", "POLY", "GREEN", "200", false, 10, 20, 30},
             {"OSTRA", "RAYON", "RED", "300", false, 200, 0, 0}});
  std::vector<ChipThread> chips;
  editor_.show_chip = [&](const ChipThread& t) { chips.push_back(t); };
  svtest::ErrorCapture errors;
  editor_.FormShow();
  // After the type click GOLD, with type METAL, is the current row.
  editor_.TitleClick(StashEditor::kType);  // METAL GOLD first: not in the master
  editor_.DblClick();
  ASSERT_EQ(port_.shown.size(), 1u);
  // The miss is an informational box with an empty caption and a single OK button.
  EXPECT_EQ(port_.shown[0].caption, "");
  EXPECT_EQ(port_.shown[0].kind, "I");
  EXPECT_EQ(port_.shown[0].message, "No Color Info");
  EXPECT_EQ(port_.shown[0].buttons, "OK");
  EXPECT_TRUE(chips.empty());

  tables().ownspool.Skip(1);  // POLY GREEN
  editor_.DblClick();
  ASSERT_EQ(chips.size(), 1u);
  EXPECT_EQ(TrimRightText(chips[0].name), "GREEN");
  // The colour packs red, green and blue into one number: 10 + 256*20 + 65536*30 = 1971210.
  EXPECT_EQ(chips[0].packed, 10u + 256u * 20u + 65536u * 30u);
  // The lookup leaves the master table on order 6, positioned on the found thread.
  EXPECT_EQ(tables().manthread.CurrentOrder(), 6);
  EXPECT_EQ(TrimRightText(tables().manthread.GetField("t_color")), "200");

  // The same thread with its type edited in the grid: the master lacks it.
  tables().ownspool.SetCField("m_type", "RAYON");
  editor_.DblClick();
  EXPECT_EQ(chips.size(), 1u);
  EXPECT_EQ(port_.shown.size(), 2u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(StashEditorTest, DeleteThreadAsksAndDeletesOnlyOnOk) {
  editor_.FormShow();
  // 'C' cancels the question box, so all three brand threads stay.
  port_.Answer('C');
  editor_.DeleteThread();
  ASSERT_EQ(port_.shown.size(), 1u);
  EXPECT_EQ(port_.shown[0].caption, "");
  EXPECT_EQ(port_.shown[0].kind, "?");
  EXPECT_EQ(port_.shown[0].message, "Delete Thread");
  EXPECT_EQ(port_.shown[0].buttons, "Cancel Ok");
  EXPECT_EQ(Visible(tables().ownspool).size(), 3u);

  // FormShow returns to the first row, GOLD, and 'O' then deletes it.
  editor_.FormShow();
  port_.Answer('O');
  editor_.DeleteThread();
  EXPECT_EQ(Visible(tables().ownspool),
            (std::vector<std::string>{"OSTRA|POLY|GREEN|200|3|BOX B", "OSTRA|RAYON|RED|300|2|BOX A"}));
  // The file, read in record order, hides only GOLD; the other company's row is untouched.
  EXPECT_EQ(StashFileAfterRestart(),
            (std::vector<std::string>{"OSTRA|RAYON|RED|300|2|BOX A", "MADEIRA|POLY|BLUE|100|1|SHELF",
                                      "OSTRA|POLY|GREEN|200|3|BOX B"}));
}

TEST_F(StashEditorTest, AnEmptyBrandStashIsHarmlessOnEveryButton) {
  svtest::ErrorCapture errors;
  // Only a foreign thread stays.
  for (int i = 0; i < 3; ++i) {
    // Each pass starts again from the first row, so three passes delete every thread of the brand.
    editor_.FormShow();
    port_.Answer('O');
    editor_.DeleteThread();
  }
  editor_.FormShow();
  EXPECT_TRUE(tables().ownspool.dEOF());
  port_.Answer('O');
  // Every handler now runs on an empty filtered stash, and a double-click still answers "No Color
  // Info".
  editor_.DeleteThread();
  editor_.DblClick();
  EXPECT_EQ(port_.shown.back().message, "No Color Info");
  editor_.AddToStash();
  editor_.TitleClick(StashEditor::kType);
  editor_.Ok();
  EXPECT_TRUE(errors.empty()) << errors.last().code << " " << errors.last().detail;
  // Ok lifts the brand filter, so the other company's thread becomes current.
  EXPECT_EQ(Current(), "MADEIRA|POLY|BLUE|100|1|SHELF") << "OK removes the filter";
  EXPECT_EQ(StashFileAfterRestart(), (std::vector<std::string>{"MADEIRA|POLY|BLUE|100|1|SHELF"}));
}

TEST_F(StashEditorTest, AddToStashStoresTheEditFirstAndReturnsSortedByCompanyAndColour) {
  editor_.FormShow();
  tables().ownspool.Skip(1);
  // The location is typed but not stored; AddToStash must store it before the add window runs, or
  // the edit would be lost.
  tables().ownspool.SetCField("m_location", "DRAWER 2");  // typed, not yet stored
  bool shown = false;
  // The hook runs where the add window would open. It appends one brand row of type AAA and one
  // row of another company.
  editor_.show_add_from = [&] {
    shown = true;
    AddStash({{"OSTRA", "AAA", "PINK", "050", 1, ""}, {"DMC", "FLOSS", "X", "1", 1, ""}});
  };
  editor_.AddToStash();
  EXPECT_TRUE(shown);
  // The editor returns on order 5 at PINK 050, the lowest colour of the brand; the DMC row stays
  // hidden, so four rows are visible.
  EXPECT_EQ(tables().ownspool.CurrentOrder(), 5);
  EXPECT_EQ(Current(), "OSTRA|AAA|PINK|050|1|");
  EXPECT_EQ(Visible(tables().ownspool).size(), 4u) << "the brand filter stays";
  // Index 2 in record order is GREEN, which now carries the stored location.
  EXPECT_EQ(StashFileAfterRestart()[2], "OSTRA|POLY|GREEN|200|3|DRAWER 2");
}

// Each handler that moves the stash keeps an edit of the row it leaves.
TEST_F(StashEditorTest, TitleClickAndPrintKeepTheEditOfTheRowTheyLeave) {
  const std::function<void(StashEditor&)> moves[] = {
      [](StashEditor& e) { e.TitleClick(StashEditor::kType); },
      [](StashEditor& e) { e.TitleClick(StashEditor::kName); },
      [](StashEditor& e) { e.Print(); }};
  int n = 0;
  for (const auto& move : moves) {
    // A fresh editor for each move, with run_listing emptied so Print moves the stash but lays
    // nothing out.
    StashEditor editor(tables(), port_);
    editor.run_listing = [](const std::string&) {};
    editor.FormShow();
    tables().ownspool.Skip(2);  // RAYON RED
    const std::string spot = "SPOT " + std::to_string(++n);
    tables().ownspool.SetCField("m_location", spot);
    move(editor);
    // Index 0 in record order is RED. The location text changes with n on every pass, so a value
    // stored by an earlier pass cannot satisfy the check.
    EXPECT_EQ(StashFileAfterRestart()[0], "OSTRA|RAYON|RED|300|2|" + spot) << n;
  }
}

TEST_F(StashEditorTest, OkStoresTheEditAndShowsTheWholeStash) {
  editor_.FormShow();
  tables().ownspool.Skip(2);
  tables().ownspool.SetLongField("m_onhand", 9);
  editor_.Ok();
  EXPECT_EQ(Visible(tables().ownspool).size(), 4u);
  // Ok drops the brand filter, so all four rows show, but the colour order 1 stays.
  EXPECT_EQ(tables().ownspool.CurrentOrder(), 1) << "the order stays";
  EXPECT_EQ(StashFileAfterRestart()[0], "OSTRA|RAYON|RED|300|9|BOX A");
}

TEST_F(StashEditorTest, PrintRunsFromTheFirstRecordWithViewsQuietAndTheTrimmedPrinterName) {
  const struct {
    const char* fullpage;
    const char* expected;
  } cases[] = {{"", ""}, {"PDF", "PDF"}, {"Office Laser  ", "Office Laser"}};
  for (const auto& c : cases) {
    tables().params.SetCField("fullpage", c.fullpage);
    StoreCurrentRecord(tables().params);
    editor_.FormShow();
    tables().ownspool.Skip(2);
    std::string printer = "unset";
    std::string first;
    bool quiet = false;
    // The hook records what Print hands over and what it sees when it runs: the first row, with
    // the dataset's controls disabled. It then moves the stash as a listing would.
    editor_.run_listing = [&](const std::string& name) {
      printer = name;
      first = Current();
      quiet = tables().ownspool.DataSet().ControlsDisabled();
      tables().ownspool.Skip(1);
    };
    editor_.Print();
    EXPECT_EQ(printer, c.expected);
    EXPECT_EQ(first, "OSTRA|METAL|GOLD|100|1|");
    EXPECT_TRUE(quiet);
    // After Print the controls are enabled again.
    EXPECT_FALSE(tables().ownspool.DataSet().ControlsDisabled());
  }
}

}  // namespace
}  // namespace sv
