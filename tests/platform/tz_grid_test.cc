/*
 * Tests TTzGrid against a nine-record stash table, showing company, on-hand count and the logical
 * mark. The grid must follow everything the table does, and selections and cell edits in the grid
 * must move and write the table. Refreshes are posted, so each check first runs Settle to let them
 * arrive. Other tests cover Escape, engine errors inside edits, confirmed deletes, batched
 * refreshes while controls are disabled, title and double-click events, a read-only results mode
 * and accessibility.
 */
#include "platform/tz_grid.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "engine/error.h"
#include "platform/tz_grid_model.h"
#include "stash_table.h"
#include "support/text.h"

namespace sv {
namespace {

class GridTest : public svtest::StashTableTest {
 protected:
  void SetUp() override {
    StashTableTest::SetUp();
    Fill(9);
    grid_ = std::make_unique<TTzGrid>();
    grid_->setObjectName("TzGrid1");
    // Width -1 leaves that column at the grid's default width, 64.
    grid_->SetColumns({{"m_company", "Company", 90}, {"m_onhand", "On Hand", -1},
                       {"m_inbox", "In Box", 40}});
    grid_->SetDataSource(table_.get());
    grid_->resize(400, 300);
    grid_->show();
    Settle();
  }
  void TearDown() override {
    grid_.reset();
    StashTableTest::TearDown();
  }

  std::vector<std::string> Companies() const {
    std::vector<std::string> out;
    for (int r = 0; r < grid_->model()->rowCount(); ++r) {
      out.push_back(grid_->CellText(r, 0).toStdString());
    }
    return out;
  }
  // -1 when no row is current.
  int SelectedRow() const { return grid_->currentIndex().row(); }
  std::string CurrentCompany() { return TrimRightText(table_->GetField("m_company")); }
  void ClickRow(int row, int column = 0) {
    // Clicks the middle of the cell's visible rectangle, so the grid handles it as a user click
    // would.
    QRect cell = grid_->visualRect(grid_->model()->index(row, column));
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, cell.center());
    Settle();
  }

  std::unique_ptr<TTzGrid> grid_;
};

TEST_F(GridTest, ShowsTheVisibleRecordsWithTheCurrentOneSelected) {
  EXPECT_EQ(Companies(), (std::vector<std::string>{"C1", "C2", "C3", "C4", "C5", "C6", "C7",
                                                   "C8", "C9"}));
  EXPECT_EQ(grid_->model()->headerData(1, Qt::Horizontal).toString(), "On Hand");
  EXPECT_EQ(grid_->columnWidth(0), 90);
  EXPECT_EQ(grid_->columnWidth(1), 64) << "the grid's default width";
  EXPECT_EQ(grid_->CellText(3, 1), "4");
  EXPECT_EQ(SelectedRow(), 0);

  table_->Go(6);
  Settle();
  // Rows count from 0 in record order, so record 6 is row 5.
  EXPECT_EQ(SelectedRow(), 5);
  EXPECT_EQ(grid_->RecordAt(5), 6);
}

TEST_F(GridTest, SelectingARowMakesItsRecordCurrent) {
  ClickRow(4);
  EXPECT_EQ(table_->RecNo(), 5);
  // Selecting a row moves the record without starting an edit.
  EXPECT_EQ(table_->DataSet().State(), DataSetState::kBrowse);
  // Keyboard: Down moves on to the next record.
  grid_->setFocus();
  QTest::keyClick(grid_.get(), Qt::Key_Down);
  Settle();
  EXPECT_EQ(table_->RecNo(), 6);
  EXPECT_EQ(SelectedRow(), 5);
}

TEST_F(GridTest, FollowsAppendDeleteFilterOrderAndZap) {
  struct Step {
    const char* what;
    std::function<void(TTzDbf&)> run;
    std::vector<std::string> rows;
    std::string current;  // the selected row's company
  };
  // Each step runs on the table and lists the rows expected afterwards. current is the company
  // that should be selected in the grid and current in the table, and it is left empty where
  // selection is not checked.
  const std::vector<Step> steps = {
      {"append",
       [](TTzDbf& t) {
         t.ClearRecord();
         t.SetCField("m_company", "C10");
         t.SetCField("m_color", "0500");
         t.SetLongField("m_onhand", 10);
         t.Append();
       },
       {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10"}, "C10"},
      {"delete the fifth",
       [](TTzDbf& t) {
         t.Go(5);
         // Record 5 is hidden once deleted, and the next record, C6, becomes current.
         t.DeleteRec();
       },
       {"C1", "C2", "C3", "C4", "C6", "C7", "C8", "C9", "C10"}, "C6"},
      {"filter", [](TTzDbf& t) { t.SetFilterTo("m_onhand > 6"); }, {"C7", "C8", "C9", "C10"}, ""},
      {"order by colour number",
       [](TTzDbf& t) {
         // The colour tag compares strings. "0500" sorts before "991", "992" and "993", so C10
         // comes first and the rest run backwards.
         t.SetOrderTo(1);
         t.GoTop();
       },
       {"C10", "C9", "C8", "C7"}, "C10"},
      {"filter off", [](TTzDbf& t) { t.SetFilterTo(""); }, {"C10", "C9", "C8", "C7", "C6", "C4", "C3", "C2", "C1"}, ""},
      {"zap",
       [](TTzDbf& t) {
         t.FLock();
         // Zap empties the file, so the grid shows no rows.
         t.Zap();
         t.UnLock();
       },
       {}, ""},
  };
  for (const Step& step : steps) {
    step.run(*table_);
    Settle();
    EXPECT_EQ(Companies(), step.rows) << step.what;
    if (!step.current.empty()) {
      ASSERT_GE(SelectedRow(), 0) << step.what;
      EXPECT_EQ(grid_->CellText(SelectedRow(), 0).toStdString(), step.current) << step.what;
      EXPECT_EQ(CurrentCompany(), step.current) << step.what;
      EXPECT_EQ(grid_->RecordAt(SelectedRow()), table_->RecNo()) << step.what;
    }
  }
}

TEST_F(GridTest, DeletedRowDisappearsBeforeTheNextPaint) {
  table_->Go(3);
  table_->DeleteRec();
  // Posted refreshes come before Qt's low-priority paint requests; a grab
  // after one turn of the event loop shows what a person would see.
  Settle();
  // Nine rows minus the deleted one leaves 8, and record 3 no longer has a row.
  EXPECT_EQ(grid_->model()->rowCount(), 8);
  EXPECT_EQ(grid_->RowOfRecord(3), -1);
}

TEST_F(GridTest, ACellEditReachesTheFileWhenTheRowChanges) {
  ClickRow(1);
  QModelIndex cell = grid_->model()->index(1, 0);
  grid_->setCurrentIndex(cell);
  grid_->setFocus();
  // F2 opens a line editor in the cell. Return puts the text into the grid, but the table stays in
  // edit state until the row changes.
  QTest::keyClick(grid_.get(), Qt::Key_F2);
  auto* editor = grid_->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "RENAMED");
  QTest::keyClick(editor, Qt::Key_Return);
  Settle();
  EXPECT_EQ(grid_->CellText(1, 0), "RENAMED") << "the grid shows the edit at once";
  EXPECT_EQ(table_->DataSet().State(), DataSetState::kEdit);

  // Moving to another row posts the edit: the table returns to browse and the file holds RENAMED.
  ClickRow(4);
  EXPECT_EQ(table_->DataSet().State(), DataSetState::kBrowse);
  EXPECT_EQ(table_->RecNo(), 5);
  table_->Go(2);
  EXPECT_EQ(CurrentCompany(), "RENAMED");
  Settle();
  EXPECT_EQ(grid_->CellText(1, 0), "RENAMED");
}

TEST_F(GridTest, EscapeGivesUpTheRowsEdits) {
  ClickRow(2);
  // setData puts the table in edit state. Escape then drops the edit, so the cell shows C3 again
  // and nothing is written.
  ASSERT_TRUE(grid_->model()->setData(grid_->model()->index(2, 0), "TYPED", Qt::EditRole));
  EXPECT_EQ(grid_->CellText(2, 0), "TYPED");
  QTest::keyClick(grid_.get(), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(table_->DataSet().State(), DataSetState::kBrowse);
  EXPECT_EQ(grid_->CellText(2, 0), "C3");
  ClickRow(5);
  table_->Go(3);
  EXPECT_EQ(CurrentCompany(), "C3") << "nothing was written";
}

TEST_F(GridTest, ALogicalCellTogglesThroughItsCheckBox) {
  QModelIndex cell = grid_->model()->index(1, 2);
  // Record 2 is even, so it is unmarked, and its accessible text is "false".
  EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), "false");
  ClickRow(1, 0);
  EXPECT_TRUE(grid_->model()->setData(cell, Qt::Checked, Qt::CheckStateRole));
  // Leaving the row writes the checked mark into record 2.
  ClickRow(3);
  table_->Go(2);
  EXPECT_TRUE(table_->GetLField("m_inbox"));
}

TEST_F(GridTest, AnEngineErrorInACellEditIsShownAndTheEditGivenUp) {
  table_->DataSet().SetCanModify(false);  // Edit raises "Cannot modify a read-only dataset"
  ClickRow(2);
  // Answers the box that the grid shows when the engine refuses the edit.
  MessageDialogTestSeam::SetNextAnswers("O");
  QModelIndex cell = grid_->model()->index(2, 0);
  bool stored = true;
  // The engine's error is caught inside setData. Instead of throwing, setData shows a halt box,
  // returns false and lets the cell revert to C3.
  EXPECT_NO_THROW(stored = grid_->model()->setData(cell, "X", Qt::EditRole));
  EXPECT_FALSE(stored);
  ASSERT_FALSE(MessageDialogTestSeam::Shown().empty());
  EXPECT_EQ(MessageDialogTestSeam::Shown().back().message, "Cannot modify a read-only dataset");
  EXPECT_EQ(MessageDialogTestSeam::Shown().back().kind, "H");
  Settle();
  EXPECT_EQ(grid_->CellText(2, 0), "C3");
  EXPECT_EQ(table_->DataSet().State(), DataSetState::kBrowse);
  table_->DataSet().SetCanModify(true);
}

// While controls are disabled, no refresh reaches the grid, whatever the table does. The first
// EnableControls brings exactly one refresh.
TEST_F(GridTest, ALoopBetweenDisableAndEnableControlsRefreshesOnce) {
  Settle();
  const int before = grid_->RefreshCount();
  table_->DisableControls();
  for (int i = 0; i < 10000; ++i) {
    // With nine records, a GoTop every ninth pass plus Skip(1) in between keeps the walk within
    // the file.
    if (i % 9 == 0) {
      table_->GoTop();
    } else {
      table_->Skip(1);
    }
    Settle();  // a repaint inside the loop reads nothing
  }
  table_->Go(4);
  table_->SetLongField("m_onhand", 44);
  table_->Replace();
  table_->GoTop();
  EXPECT_EQ(grid_->RefreshCount(), before);
  table_->EnableControls();
  table_->EnableControls();  // unbalanced: nothing
  Settle();
  EXPECT_EQ(grid_->RefreshCount(), before + 1);
  // The refresh shows the replaced count of record 4 in row 3. The selection is on row 0 because
  // GoTop came last.
  EXPECT_EQ(grid_->CellText(3, 1), "44");
  EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(GridTest, AWalkLeavesTheEngineAsItWas) {
  table_->Go(7);
  // Selects another work area, so the refresh has to walk the table and then give back both the
  // selected area and the table's record.
  Select(5);
  grid_->GridModel()->Refresh();
  EXPECT_EQ(CurrentAreaNumber(), 5);
  Select(table_->WorkAreaNumber());
  EXPECT_EQ(RecNo(), 7);
  // An edit in progress keeps its values through a walk.
  table_->SetCField("m_company", "PENDING");
  // A value that has been set but not yet replaced survives the walk, and the grid shows it in row
  // 6, which is record 7.
  grid_->GridModel()->Refresh();
  EXPECT_EQ(CurrentCompany(), "PENDING");
  EXPECT_EQ(grid_->CellText(6, 0), "PENDING");
  table_->Replace();
  table_->Go(7);
  EXPECT_EQ(CurrentCompany(), "PENDING");
}

TEST_F(GridTest, TitleClickAndDoubleClickEvents) {
  int clicked = -1;
  std::string field;
  grid_->OnTitleClick = [&](TTzGrid* sender, const TTzColumn& column, int index) {
    EXPECT_EQ(sender, grid_.get());
    clicked = index;
    field = column.field;
  };
  int doubles = 0;
  grid_->OnDblClick = [&](TTzGrid*) { ++doubles; };
  QHeaderView* header = grid_->horizontalHeader();
  // Clicks just inside the left edge of the second title, which should report index 1 and its
  // field.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(field, "m_onhand");
  QRect cell = grid_->visualRect(grid_->model()->index(2, 1));
  QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(doubles, 1);

  // A throwing handler is caught at the grid.
  grid_->OnTitleClick = [](TTzGrid*, const TTzColumn&, int) { throw ETableError("boom"); };
  MessageDialogTestSeam::SetNextAnswers("O");
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
  EXPECT_EQ(MessageDialogTestSeam::Shown().back().message, "boom");
}

TEST_F(GridTest, ConfirmedDeleteFromTheKeyboard) {
  ClickRow(2);
  MessageDialogTestSeam::SetNextAnswers("C");  // Cancel keeps the record
  // Ctrl+Delete asks before deleting. Cancel keeps all nine rows, and OK removes record 3 and
  // makes C4 current.
  QTest::keyClick(grid_.get(), Qt::Key_Delete, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(grid_->model()->rowCount(), 9);
  EXPECT_EQ(MessageDialogTestSeam::Shown().back().message, "Delete Record ?");
  MessageDialogTestSeam::SetNextAnswers("O");
  QTest::keyClick(grid_.get(), Qt::Key_Delete, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(grid_->model()->rowCount(), 8);
  EXPECT_EQ(grid_->RowOfRecord(3), -1);
  EXPECT_EQ(CurrentCompany(), "C4");
}

TEST_F(GridTest, ResultsGridIsReadOnlyWholeRowWithRedDots) {
  // With these options, the tests expect every cell to refuse edits and a click to select the
  // whole row.
  grid_->SetOptions(dgTitles | dgIndicator | dgColLines | dgRowLines | dgRowSelect |
                    dgAlwaysShowSelection);
  grid_->SetBooleanBox(bbDotRed);
  Settle();
  QModelIndex cell = grid_->model()->index(0, 0);
  EXPECT_FALSE(grid_->model()->flags(cell) & Qt::ItemIsEditable);
  EXPECT_FALSE(grid_->model()->setData(cell, "X", Qt::EditRole));
  ClickRow(2, 1);
  EXPECT_TRUE(grid_->selectionModel()->isRowSelected(2, QModelIndex()));
  // Record 1 is marked, record 2 not: a red dot in the first, none in the second.
  QImage shot = grid_->viewport()->grab().toImage();
  QRect marked = grid_->visualRect(grid_->model()->index(0, 2));
  QRect unmarked = grid_->visualRect(grid_->model()->index(1, 2));
  EXPECT_EQ(QColor(shot.pixel(marked.center())), QColor(255, 0, 0));
  EXPECT_NE(QColor(shot.pixel(unmarked.center())), QColor(255, 0, 0));
}

TEST_F(GridTest, CellsAndTitlesReachTheAccessibilityBus) {
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid_.get());
  ASSERT_NE(table, nullptr);
  QAccessibleTableInterface* cells = table->tableInterface();
  ASSERT_NE(cells, nullptr);
  // The accessible table sees the same nine rows, names each cell by its text and describes each
  // column by its title.
  EXPECT_EQ(cells->rowCount(), 9);
  QAccessibleInterface* cell = cells->cellAt(3, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(QAccessible::Name), "C4");
  EXPECT_EQ(cells->columnDescription(1), "On Hand");
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST_F(GridTest, CellsShowTheRecordWindowsTexts) {
  table_->Go(1);
  // A negative count checks that the sign shows in the cell.
  table_->SetLongField("m_onhand", -12);
  table_->Replace();
  Settle();
  for (int row : {0, 4, 8}) {
    // Makes each checked row's record current, so that the table's display text can be compared
    // with the grid's cell.
    table_->Go(grid_->RecordAt(row));
    Settle();
    for (int col = 0; col < 3; ++col) {
      const std::string field = grid_->Columns()[static_cast<size_t>(col)].field;
      EXPECT_EQ(grid_->GridModel()->Cell(row, col),
                table_->DataSet().FieldByName(field).DisplayText())
          << row << " " << field;
    }
  }
  EXPECT_EQ(grid_->CellText(0, 1), "-12");
}

}  // namespace
}  // namespace sv
