/*
 * Tests the window that adds threads of one brand from a selection list to the stash. The fixture
 * fills the list with three rows of one company and one already marked row of another company, and
 * records every status text the window reports, in order. Marks live in the list's add_qty field,
 * so tests read them back through Marked and read the stash file through a restart that reopens
 * every table.
 */
#include "stash/add_from.h"

#include <gtest/gtest.h>

#include "stash/stash_editor.h"
#include "stash_fixture.h"
#include "testlib/error_capture.h"
#include "testlib/scripted_port.h"

namespace sv {
namespace {

class AddFromTest : public svtest::StashTablesTest {
 protected:
  AddFromTest() {
    // The OTHER row is marked from the start and has the lowest colour number, so it would show
    // first if the brand filter let it through; the empty-list test checks that it keeps its mark.
    AddList({{"OSTRA", "POLY", "ROSE", "2001"},
             {"OSTRA", "POLY", "SKY", "1001"},
             {"OSTRA", "RAYON", "MINT", "3001"},
             {"OTHER", "POLY", "GREY", "0001", true}});
    // Statuses are kept in arrival order so a test can compare the whole sequence, one "Adding
    // ..." per added thread and then "All Records Added".
    add_.on_status = [this](const std::string& s) { statuses_.push_back(s); };
  }
  // Moves the list to the row with the colour number.
  void GoToColour(const std::string& colour) {
    // Walks from the top in the current order and stops on the first row whose trimmed t_color
    // matches; an absent colour fails the test and leaves the table at its end.
    TTzDbf& t = tables().inthread;
    for (t.GoTop(); !t.dEOF(); t.Skip(1)) {
      if (TrimRightText(t.GetField("t_color")) == colour) return;
    }
    FAIL() << colour;
  }

  svtest::ScriptedPort port_;
  AddFromList add_{tables(), port_};
  std::vector<std::string> statuses_;
};

TEST_F(AddFromTest, ShowsTheBrandsThreadsByColourNumber) {
  // The status reads "Selecting Numbers" even before FormShow runs.
  EXPECT_EQ(add_.Status(), "Selecting Numbers");
  add_.FormShow();
  // FormShow lands on the lowest colour number, 1001, and not on the first appended row, 2001.
  EXPECT_EQ(TrimRightText(tables().inthread.GetField("t_color")), "1001");
  std::vector<std::string> colours;
  TTzDbf& t = tables().inthread;
  // Only the three OSTRA rows come back, sorted by colour, so the window filters by brand and
  // orders by colour number.
  for (t.GoTop(); !t.dEOF(); t.Skip(1)) colours.push_back(TrimRightText(t.GetField("t_color")));
  EXPECT_EQ(colours, (std::vector<std::string>{"1001", "2001", "3001"}));
}

TEST_F(AddFromTest, MarksAreStoredAtOnceAndSurviveARestart) {
  add_.FormShow();
  GoToColour("2001");
  add_.ToggleMark();
  GoToColour("3001");
  add_.ToggleMark();
  add_.ToggleMark();  // twice: as it was
  // The restart drops every open table, so the second window can see the marks only if ToggleMark
  // wrote them to the file.
  StashFileAfterRestart();
  AddFromList again(tables(), port_);
  again.FormShow();
  EXPECT_EQ(Marked(), (std::vector<std::string>{"2001"}));
}

TEST_F(AddFromTest, SelectAllThenUnselectAllLeavesNoMarkAndKeepsOrderAndFilter) {
  add_.FormShow();
  add_.SelectAll();
  EXPECT_EQ(Marked(), (std::vector<std::string>{"1001", "2001", "3001"}));
  add_.UnselectAll();
  EXPECT_TRUE(Marked().empty());
  // Bulk marking must leave the list on order 2 with the filter still set, since GoTop still finds
  // 1001 and not 0001.
  EXPECT_EQ(tables().inthread.CurrentOrder(), 2);
  tables().inthread.GoTop();
  EXPECT_EQ(TrimRightText(tables().inthread.GetField("t_color")), "1001");
  // The port's counters show that every wait begun was ended and that SelectAll and UnselectAll
  // began at least two between them.
  EXPECT_EQ(port_.wait_depth, 0);
  EXPECT_GE(port_.waits, 2);
  EXPECT_FALSE(tables().inthread.DataSet().ControlsDisabled());
}

TEST_F(AddFromTest, AddSelectedSkipsAnOwnedThreadAndClearsEveryMark) {
  // The owned thread has another name, SKY BLUE against SKY, yet 1001 is still skipped, so the
  // owned check does not compare names.
  AddStash({{"OSTRA", "POLY", "SKY BLUE", "1001", 4, "BOX 1"}});
  add_.FormShow();
  GoToColour("1001");
  add_.ToggleMark();
  GoToColour("3001");
  add_.ToggleMark();
  add_.AddSelected();
  EXPECT_EQ(statuses_, (std::vector<std::string>{
                           "Adding OSTRA       RAYON       3001    ", "All Records Added"}));
  EXPECT_EQ(add_.Status(), "All Records Added");
  EXPECT_EQ(TrimRightText(tables().inthread.GetField("t_color")), "1001") << "back at the first row";
  EXPECT_TRUE(Marked().empty());
  // The stash is left on order 7. Order 1 is then used to read it, and the new row comes in with
  // quantity 1 and an empty location.
  EXPECT_EQ(tables().ownspool.CurrentOrder(), 7);
  tables().ownspool.SetOrderTo(1);
  EXPECT_EQ(Visible(tables().ownspool),
            (std::vector<std::string>{"OSTRA|POLY|SKY BLUE|1001|4|BOX 1", "OSTRA|RAYON|MINT|3001|1|"}));
  EXPECT_FALSE(tables().ownspool.DataSet().ControlsDisabled());
  EXPECT_FALSE(tables().inthread.DataSet().ControlsDisabled());
}

TEST_F(AddFromTest, OkWithoutMarksAddsNothingAndSaysSo) {
  add_.FormShow();
  add_.Ok();
  EXPECT_EQ(statuses_, (std::vector<std::string>{"All Records Added"}));
  // Ok with nothing marked still reports completion once, and the stash file stays empty.
  EXPECT_TRUE(StashFileAfterRestart().empty());
}

TEST_F(AddFromTest, AThreadDeletedFromTheStashCanBeAddedAgain) {
  AddStash({{"OSTRA", "POLY", "SKY", "1001", 4, "BOX 1"}});
  svtest::ScriptedPort editor_port;
  StashEditor editor(tables(), editor_port);
  editor.FormShow();
  // 'O' confirms the delete. The deleted record no longer counts as owned, so 1001 is added again,
  // and the restart read shows only the new row because deleted records are hidden.
  editor_port.Answer('O');
  editor.DeleteThread();
  add_.FormShow();
  add_.ToggleMark();  // 1001, the first row
  add_.AddSelected();
  EXPECT_EQ(StashFileAfterRestart(), (std::vector<std::string>{"OSTRA|POLY|SKY|1001|1|"}));
}

// The selection list holds no thread of the brand: the window must stay
// usable and write nothing at the end of the table.
TEST_F(AddFromTest, AnEmptyListChangesNothingAndReportsNoError) {
  svtest::ErrorCapture errors;
  // No row passes this filter, so every handler below runs on a list that is at its end from the
  // start.
  tables().inthread.SetFilterTo("t_company = \"NOBODY\"");
  tables().inthread.GoTop();
  ASSERT_TRUE(tables().inthread.dEOF());
  add_.ToggleMark();
  add_.SelectAll();
  add_.UnselectAll();
  add_.AddSelected();
  add_.Ok();
  // ErrorCapture gathers reported errors; on failure the last code and detail are printed.
  EXPECT_TRUE(errors.empty()) << errors.last().code << " " << errors.last().detail;
  EXPECT_EQ(add_.Status(), "All Records Added");
  tables().inthread.SetFilterTo("");
  // With the filter removed, the OTHER row is still marked: SelectAll and UnselectAll only touched
  // visible rows.
  EXPECT_EQ(Marked(), (std::vector<std::string>{"0001"})) << "other companies' rows untouched";
  EXPECT_TRUE(StashFileAfterRestart().empty());
}

}  // namespace
}  // namespace sv
