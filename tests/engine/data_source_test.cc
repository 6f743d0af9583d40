/*
 * Checks the record window that a TTzDbf table gives its views. Each test builds a nine-record
 * table, links a RecordingView, then drives either the table or the window and reads back both the
 * cursor and the stored records. Window and table share one cursor, so moves, edits, deletes and
 * Post on either side show on the other. The view records its events as text, so tests can count
 * them.
 */
#include "engine/data_source.h"

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/table_component.h"
#include "engine/work_area.h"
#include "testlib/error_capture.h"
#include "testlib/recording_view.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

using svtest::RecordingView;

// A stash of nine threads, C1..C9, each with its number on hand, seen by a
// five-row view.
class RecordWindowTest : public ::testing::Test {
 protected:
  // Every test starts from an emptied engine and a fresh file in its own folder, so records 1 to 9
  // always hold on-hand values 1 to 9.
  void SetUp() override {
    ResetEngine();
    table_ = std::make_unique<TTzDbf>("ownspool");
    table_->DbfFields = {"m_company, C, 12, 0", "m_onhand, N, 4, 0", "m_inbox, L, 1, 0"};
    // Deleted records are hidden, which the delete tests rely on when they watch the cursor step
    // past them.
    table_->HideDeletedRecs = true;
    table_->SetExclusive(true);
    table_->SetDbfFileName(dir_.File("ownspool.svx"));
    table_->SetActive(true);
    for (int i = 1; i <= 9; ++i) {
      table_->ClearRecord();
      table_->SetCField("m_company", "C" + std::to_string(i));
      table_->SetLongField("m_onhand", i);
      table_->Append();
    }
    // The cursor is on record 1 before the view links, so the first window starts at C1.
    table_->GoTop();
    view_.SetDataSource(table_.get());
    // Linking emits events; clearing them leaves each test only the events its own steps cause.
    view_.events.clear();
  }
  void TearDown() override {
    // The view is unlinked before the table is destroyed, so it never points at a freed table.
    view_.SetDataSource(nullptr);
    table_.reset();
    ResetEngine();
  }

  TTzDataSet& window() { return table_->DataSet(); }
  int OnHand() { return table_->GetLongField("m_onhand"); }
  // Records in the file, hidden or not, read straight from the table.
  std::vector<int> StoredOnHand() {
    std::vector<int> out;
    // Goes through every record by number and leaves the cursor on the last one; element k holds
    // record k+1, so StoredOnHand()[1] is record 2.
    for (int32_t n = 1; n <= table_->RecCount(); ++n) {
      table_->Go(n);
      out.push_back(OnHand());
    }
    return out;
  }

  svtest::TempDir dir_;
  std::unique_ptr<TTzDbf> table_;
  // Five rows, so a window over nine records never shows them all.
  RecordingView view_{5};
};

TEST_F(RecordWindowTest, TheWindowHoldsTheRecordsAroundTheCurrentOne) {
  EXPECT_EQ(window().State(), DataSetState::kBrowse);
  EXPECT_EQ(view_.Column("m_company"), (std::vector<std::string>{"C1", "C2", "C3", "C4", "C5"}));
  // Record 7 lies outside the first five rows; the window scrolls so that its active row carries
  // bookmark 7.
  table_->Go(7);
  EXPECT_EQ(window().RowBookmark(window().ActiveRow()), 7);
  EXPECT_EQ(table_->RecNo(), 7) << "the resync puts the cursor back";
  std::vector<std::string> shown = view_.Column("m_company");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "C7"), shown.end());
  // Field names match without regard to case; an unknown name throws instead of returning an empty
  // field.
  EXPECT_EQ(window().FieldByName("M_ONHAND").DisplayText(), "7");
  EXPECT_THROW(window().FieldByName("nope"), ETableError);
}

TEST_F(RecordWindowTest, NavigatingTheWindowMovesTheTable) {
  // Moving the window moves the table: Last lands on record 9 and sets Eof, First lands on 1 and
  // sets Bof.
  window().Last();
  EXPECT_EQ(table_->RecNo(), 9);
  EXPECT_TRUE(window().Eof());
  window().Prior();
  EXPECT_EQ(table_->RecNo(), 8);
  window().First();
  EXPECT_EQ(table_->RecNo(), 1);
  EXPECT_TRUE(window().Bof());
  // MoveBy returns false when the move is cut short; MoveBy(6) from record 1 reaches record 7.
  EXPECT_FALSE(window().MoveBy(-1)) << "the start was hit";
  EXPECT_TRUE(window().MoveBy(6));
  EXPECT_EQ(table_->RecNo(), 7);
  EXPECT_EQ(window().FieldByName("m_company").DisplayText(), "C7");
}

TEST_F(RecordWindowTest, DeleteRecMovesAViewedTableToTheNextVisibleRecord) {
  table_->Go(5);
  // A viewed table steps forward to the next visible record after a delete, so 5 goes to 6. Record
  // 9 has nothing after it, so the table steps back to 8.
  table_->DeleteRec();
  EXPECT_EQ(table_->RecNo(), 6);
  table_->Go(9);
  table_->DeleteRec();
  EXPECT_EQ(table_->RecNo(), 8) << "the new last visible record";

  // While views are disabled the step waits: record 3 stays current until EnableControls moves the
  // cursor to 4.
  table_->DisableControls();
  table_->Go(3);
  table_->DeleteRec();
  EXPECT_EQ(table_->RecNo(), 3) << "with the views disabled it stays until the next move";
  table_->EnableControls();
  EXPECT_EQ(table_->RecNo(), 4);
}

TEST_F(RecordWindowTest, ZapLeavesAnInsertRowAndWritesNothing) {
  table_->FLock();
  table_->Zap();
  table_->UnLock();
  // After Zap the window offers one blank insert row, 12 blanks in m_company, while the file holds
  // no record.
  EXPECT_EQ(window().State(), DataSetState::kInsert);
  EXPECT_EQ(window().FilledRows(), 1);
  EXPECT_EQ(table_->GetField("m_company"), std::string(12, ' '));
  EXPECT_EQ(table_->RecCount(), 0);
  // Posting the untouched row writes nothing; only after a field is set does Post append one
  // record, padded to 12 characters.
  window().Post();
  EXPECT_EQ(table_->RecCount(), 0) << "an unmodified insert row is not written";

  window().Edit();
  window().FieldByName("m_company").SetText("NEW");
  window().Post();
  EXPECT_EQ(table_->RecCount(), 1);
  EXPECT_EQ(window().State(), DataSetState::kBrowse);
  EXPECT_EQ(table_->GetField("m_company"), "NEW         ");
}

TEST_F(RecordWindowTest, SetterThenReplaceWritesOnceAndLeavesEditState) {
  table_->Go(2);
  // Setting a field through the table puts the window in edit state with Modified set; Replace
  // writes it and returns to browse.
  table_->SetLongField("m_onhand", 42);
  EXPECT_EQ(window().State(), DataSetState::kEdit);
  EXPECT_TRUE(window().Modified());
  table_->Replace();
  EXPECT_EQ(window().State(), DataSetState::kBrowse);
  EXPECT_EQ(StoredOnHand()[1], 42);

  table_->Go(3);
  table_->SetLongField("m_onhand", 99);
  // A move with a change pending, here GoTop, drops the change, so record 3 keeps its value 3.
  table_->GoTop();
  EXPECT_EQ(window().State(), DataSetState::kBrowse);
  EXPECT_EQ(StoredOnHand()[2], 3) << "GoTop discards the change";
}

TEST_F(RecordWindowTest, DisabledControlsCollapseIntoOneRefresh) {
  // Disabling nests, so two calls need two EnableControls before views hear anything. The twenty
  // appends in between send no events.
  table_->DisableControls();
  table_->DisableControls();
  for (int i = 0; i < 20; ++i) {
    table_->ClearRecord();
    table_->Append();
    table_->Skip(-1);
  }
  table_->EnableControls();
  EXPECT_TRUE(view_.events.empty()) << "still disabled once";
  // The balancing call sends exactly two changed events: one for everything held back, one for the
  // resync.
  table_->EnableControls();
  EXPECT_EQ(std::count(view_.events.begin(), view_.events.end(), "changed"), 2)
      << "the pending event, then the resync";
  view_.events.clear();
  // Extra EnableControls calls past the balance do not silence later moves, as the GoTop below
  // still reaches the view.
  table_->EnableControls();
  table_->EnableControls();
  EXPECT_TRUE(view_.events.empty()) << "unbalanced calls do nothing";
  table_->GoTop();
  EXPECT_FALSE(view_.events.empty());
}

TEST_F(RecordWindowTest, TypedTextReachesTheFileThroughPost) {
  // From record 1, MoveBy(3) lands on record 4.
  window().MoveBy(3);
  ASSERT_EQ(table_->RecNo(), 4);
  window().Edit();
  EXPECT_EQ(window().State(), DataSetState::kEdit);
  TTzField& inbox = window().FieldByName("m_inbox");
  // SetText on a window field writes through to the table's values at once, before any Post.
  inbox.SetText("yes");
  EXPECT_TRUE(table_->GetLField("m_inbox")) << "written through to the table's values";
  // Blanks and the thousands separator are dropped, so " 1,234 " stores 1234.
  window().FieldByName("m_onhand").SetText(" 1,234 ");
  window().Post();
  EXPECT_EQ(StoredOnHand()[3], 1234);
  table_->Go(4);
  EXPECT_TRUE(table_->GetLField("m_inbox"));
  window().Edit();
  // A bare T reads false, while a longer text holding .T. reads true. Cancel drops both settings,
  // and the record keeps the true posted earlier.
  inbox.SetText("T");
  EXPECT_FALSE(table_->GetLField("m_inbox")) << "only true, yes and .t. read as true";
  inbox.SetText("It is .T.");
  EXPECT_TRUE(table_->GetLField("m_inbox"));
  window().Cancel();
  table_->Go(4);
  EXPECT_TRUE(table_->GetLField("m_inbox"));
  EXPECT_EQ(inbox.DisplayText(), "true");
}

// A date before a number with decimals and a logical: a window value size
// that differs from the table's shifts every later field on Post.
TEST(RecordWindowLayoutTest, DateDecimalsAndLogicalRoundTripThroughPost) {
  // Runs outside the fixture, so it resets the engine itself at both ends.
  ResetEngine();
  svtest::TempDir dir;
  {
    TTzDbf table("stock");
    table.DbfFields = {"m_company, C, 12, 0", "m_bought, D, 8, 0", "m_price, N, 8, 2",
                       "m_inbox, L, 1, 0", "m_onhand, N, 4, 0"};
    table.SetExclusive(true);
    table.SetDbfFileName(dir.File("stock.dbf"));
    table.SetActive(true);
    for (int i = 1; i <= 2; ++i) {
      table.ClearRecord();
      table.SetCField("m_company", "C" + std::to_string(i));
      table.SetLongField("m_onhand", i);
      table.Append();
    }
    RecordingView view(2);
    table.GoTop();
    view.SetDataSource(&table);
    TTzDataSet& window = table.DataSet();
    // Checked before any edit, so a size mismatch fails here and not as wrong values further down.
    ASSERT_EQ(window.FieldByName("m_bought").size(), FieldValueSize(CurrentArea()->field(2)));
    window.Edit();
    window.FieldByName("m_bought").SetText("03/15/26");
    window.FieldByName("m_price").SetText("12.5");
    window.FieldByName("m_inbox").SetText("yes");
    window.FieldByName("m_onhand").SetText("42");
    window.Post();

    // Going to record 2 and back makes the table reread record 1 from the file, so the checks see
    // what Post stored.
    table.Go(2);
    table.Go(1);
    EXPECT_EQ(table.GetField("m_company"), "C1" + std::string(10, ' '));
    EXPECT_EQ(table.GetField("m_bought"), "03/15/26");
    // Through the table the price keeps its stored width of eight with two decimals; the window's
    // display text drops the leading blanks.
    EXPECT_EQ(table.Evaluate("str(m_price, 8, 2)"), "   12.50");
    EXPECT_TRUE(table.GetLField("m_inbox"));
    EXPECT_EQ(table.GetLongField("m_onhand"), 42);
    EXPECT_EQ(window.FieldByName("m_price").DisplayText(), "12.50");
    EXPECT_EQ(window.FieldByName("m_bought").DisplayText(), "03/15/26");
    EXPECT_EQ(window.FieldByName("m_onhand").DisplayText(), "42");
    table.Go(2);
    EXPECT_EQ(table.GetLongField("m_onhand"), 2) << "the other record is untouched";
    EXPECT_FALSE(table.GetLField("m_inbox"));
    // Unlinked before the table leaves scope, for the same reason as in TearDown.
    view.SetDataSource(nullptr);
  }
  ResetEngine();
}

TEST_F(RecordWindowTest, DeleteAndRestoreThroughTheWindow) {
  // MoveBy(1) reaches record 2; deleting it through the window hides it and moves on to record 3.
  window().MoveBy(1);
  window().Delete();
  EXPECT_EQ(table_->RecNo(), 3) << "moved past the now hidden record";
  table_->Go(2);
  EXPECT_EQ(table_->RecNo(), 3) << "a hidden record is never the window's";
  // With hiding off, record 2 can be reached again and stays deleted until Restore clears its
  // flag.
  table_->HideDeletedRecs = false;
  table_->Go(2);
  EXPECT_TRUE(table_->Deleted());
  window().Restore();
  EXPECT_FALSE(table_->Deleted());
}

TEST_F(RecordWindowTest, MisuseRaisesTheEngineException) {
  // The window starts in browse state, so Post has nothing to write and throws with the exact text
  // below.
  EXPECT_THROW(window().Post(), ETableError);
  try {
    window().Post();
  } catch (const ETableError& e) {
    EXPECT_STREQ(e.what(), "Dataset not in edit or insert mode");
  }
  // With modification switched off, Edit throws; the switch is turned back on so the rest of the
  // test runs normally.
  window().SetCanModify(false);
  EXPECT_THROW(window().Edit(), ETableError);
  window().SetCanModify(true);
  // Closing the table also closes the window, and a change on a closed window throws.
  table_->SetActive(false);
  EXPECT_FALSE(window().Active());
  try {
    window().Delete();
    ADD_FAILURE();
  } catch (const ETableError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed dataset");
  }
}

TEST_F(RecordWindowTest, LinksFollowTheWindowState) {
  // A link attached late sees the window's current state at once, without waiting for an event.
  RecordingView late(3);
  late.SetDataSource(table_.get());
  EXPECT_TRUE(late.Active());
  EXPECT_FALSE(late.Editing());
  table_->Go(1);
  window().Edit();
  EXPECT_TRUE(late.Editing());
  // A read-only link never reports editing, even while the window is in edit state.
  late.SetReadOnly(true);
  EXPECT_FALSE(late.Editing());
  window().Cancel();
  table_->SetActive(false);
  EXPECT_FALSE(late.Active());
  // The fixture's own view also got the active event when the table closed.
  EXPECT_NE(std::find(view_.events.begin(), view_.events.end(), "active"), view_.events.end());
}

}  // namespace
}  // namespace sv
