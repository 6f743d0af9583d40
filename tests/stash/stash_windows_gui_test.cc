// The stash editor and the add-from window driven as a person would, by
// object name on the offscreen platform; what reaches "ownspool.svx" and
// "inthread.svx" is read back as a new start of the program would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "platform/dialog_seam.h"
#include "platform/tz_edit.h"
#include "platform/tz_grid.h"
#include "platform/tz_navigator.h"
#include "platform/tz_text.h"
#include "stash/fm_addfrom.h"
#include "stash/fm_ownspool.h"
#include "stash_fixture.h"
#include "testlib/gui/when_modal.h"

namespace sv {
namespace {

// Three passes let events that are posted while earlier ones are handled run too, so widgets reach
// their final state before the test checks them.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class StashWindowTest : public svtest::StashTablesTest {
 protected:
  StashWindowTest() {
    // Clears queued answers and recorded dialogs, so nothing carries over from an earlier test.
    MessageDialogTestSeam::Reset();
    // The stash holds three OSTRA threads and one MADEIRA thread. The editor shows only the OSTRA
    // brand, so its grid starts with three rows ordered 100, 200, 300.
    AddStash({{"OSTRA", "RAYON", "RED", "300", 2, "BOX A"},
              {"MADEIRA", "POLY", "BLUE", "100", 1, "SHELF"},
              {"OSTRA", "POLY", "GREEN", "200", 3, "BOX B"},
              {"OSTRA", "METAL", "GOLD", "100", 1, ""}});
    // The list behind the add-from window holds three OSTRA threads and one of another brand. Its
    // 200 thread is owned already.
    AddList({{"OSTRA", "POLY", "GREEN", "200"},
             {"OSTRA", "POLY", "SKY", "1001"},
             {"OSTRA", "RAYON", "MINT", "3001"},
             {"OTHER", "POLY", "GREY", "0001"}});
  }
  ~StashWindowTest() override {
    // The window is destroyed first, so answers used while it closes are counted before the check
    // for leftovers.
    window_.reset();
    // Each answer a test queues must be taken by a dialog. A leftover answer means an expected
    // question never came.
    EXPECT_EQ(MessageDialogTestSeam::PendingAnswers(), 0) << "an answer nobody asked for";
    MessageDialogTestSeam::Reset();
  }

  Tfm_ownspool& Open() {
    // The window works on the fixture's tables, so what it writes can be read back through
    // tables() and the file.
    window_ = std::make_unique<Tfm_ownspool>(tables());
    window_->show();
    Settle();
    return *window_;
  }
  template <typename T>
  T* Find(const char* name) {
    T* w = window_->findChild<T*>(name);
    // A missing child fails the test with its object name.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  TTzGrid* Grid() { return Find<TTzGrid>("TzGrid1"); }
  std::vector<std::string> GridColumn(TTzGrid* grid, int column) {
    // Brings the grid's model up to date with the table before reading cells. Values are trimmed
    // so they compare without surrounding blanks.
    grid->SyncNow();
    std::vector<std::string> out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
      out.push_back(grid->CellText(r, column).trimmed().toStdString());
    }
    return out;
  }
  static void ClickRow(TTzGrid* grid, int row, int column = 0) {
    grid->SyncNow();
    // Clicks the centre of the cell's visual rectangle, the way a user would pick the row.
    QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    Settle();
  }
  static void DoubleClickRow(TTzGrid* grid, int row, int column = 0) {
    grid->SyncNow();
    QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    Settle();
  }
  static void ClickTitle(TTzGrid* grid, int column) {
    // Clicks 5 pixels inside the left edge of the column's header section, halfway down the
    // header.
    QHeaderView* header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    Settle();
  }
  static void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
    Settle();
  }
  // Types into a grid cell and leaves the cell editor with Return.
  static void TypeInCell(TTzGrid* grid, int row, int column, const char* text) {
    // Clicking first makes the row current, as a user would, before the editor opens.
    ClickRow(grid, row, column);
    grid->setCurrentIndex(grid->model()->index(row, column));
    grid->setFocus();
    // F2 opens the cell editor. selectAll below makes the typed text replace the old value, and
    // Return commits it.
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
  }

  // Owns the editor window. Tests reset it before reading the file, so it closes before the file
  // is read back.
  std::unique_ptr<Tfm_ownspool> window_;
};

TEST_F(StashWindowTest, ShowsTheBrandsThreadsWithEveryControl) {
  Tfm_ownspool& w = Open();
  // The grid lists the OSTRA rows by colour number. The detail controls show the first row, METAL
  // GOLD 100.
  EXPECT_EQ(w.windowTitle(), "Edit Stash Contents");
  EXPECT_EQ(Find<QGroupBox>("GroupBox1")->title(),
            "Details of Current Thread    [Double-Click On Line To See Visual 'Color Chip']");
  TTzGrid* grid = Grid();
  const char* titles[] = {"COMPANY", "TYPE", "COLOR#", "QTY", "COLOR NAME", "LOCATION"};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
  }
  EXPECT_EQ(grid->columnWidth(0), 115);
  EXPECT_EQ(grid->columnWidth(5), 154);
  EXPECT_EQ(GridColumn(grid, 2), (std::vector<std::string>{"100", "200", "300"}));
  EXPECT_EQ(GridColumn(grid, 0), (std::vector<std::string>{"OSTRA", "OSTRA", "OSTRA"}));
  EXPECT_EQ(Find<TTzText>("TzText3")->text().trimmed(), "METAL");
  EXPECT_EQ(Find<TTzEdit>("TzEdit4")->text().trimmed(), "GOLD");
  EXPECT_EQ(Find<QPushButton>("BitBtn1")->text(), "Add to Stash");
  EXPECT_EQ(Find<QPushButton>("BitBtn1")->toolTip(), "Add thread to your stash ");
  EXPECT_EQ(Find<QPushButton>("BitBtn2")->text(), "Delete Thread");
  EXPECT_EQ(Find<QPushButton>("BitBtn3")->toolTip(), "Print a listing of your stash");
  EXPECT_NE(Find<TTzNavigator>("TzNavigator1"), nullptr);
  // OK (BitBtn4) hides the window and lifts the brand filter, so all four stash rows become
  // visible again.
  Click(Find<QPushButton>("BitBtn4"));
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(Visible(tables().ownspool).size(), 4u) << "OK lifts the filter";
}

TEST_F(StashWindowTest, TitleClicksKeepOrChangeTheOrder) {
  Open();
  TTzGrid* grid = Grid();
  // A title click sorts by that column: by type the rows read METAL, POLY, RAYON.
  ClickTitle(grid, 1);  // TYPE
  EXPECT_EQ(GridColumn(grid, 1), (std::vector<std::string>{"METAL", "POLY", "RAYON"}));
  ClickRow(grid, 2);
  // A click on the QTY title keeps this order but moves to the first row, and the detail boxes
  // follow it.
  ClickTitle(grid, 3);  // QTY: same order, first row
  EXPECT_EQ(GridColumn(grid, 1), (std::vector<std::string>{"METAL", "POLY", "RAYON"}));
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_EQ(Find<TTzText>("TzText3")->text().trimmed(), "METAL");
  // The COMPANY title brings back the colour-number order, since every shown row is OSTRA.
  ClickTitle(grid, 0);
  EXPECT_EQ(GridColumn(grid, 2), (std::vector<std::string>{"100", "200", "300"}));
}

TEST_F(StashWindowTest, DeleteThreadAnsweredCancelThenOk) {
  Open();
  TTzGrid* grid = Grid();
  // Row 1 is POLY GREEN 200.
  ClickRow(grid, 1);
  // Cancel is answered first: the question is asked once with no caption, a "?" kind and Cancel/Ok
  // buttons, and the row stays.
  MessageDialogTestSeam::SetNextAnswers("C");
  Click(Find<QPushButton>("BitBtn2"));
  ASSERT_EQ(MessageDialogTestSeam::Shown().size(), 1u);
  const ShownDialog& asked = MessageDialogTestSeam::Shown()[0];
  EXPECT_EQ(asked.caption, "");
  EXPECT_EQ(asked.kind, "?");
  EXPECT_EQ(asked.message, "Delete Thread");
  EXPECT_EQ(asked.buttons, "Cancel Ok");
  EXPECT_EQ(GridColumn(grid, 2).size(), 3u);
  MessageDialogTestSeam::SetNextAnswers("O");
  Click(Find<QPushButton>("BitBtn2"));
  EXPECT_EQ(GridColumn(grid, 2), (std::vector<std::string>{"100", "300"}));
  Click(Find<QPushButton>("BitBtn4"));
  window_.reset();
  // The file keeps its stored order, and the GREEN 200 line is gone.
  EXPECT_EQ(StashFileAfterRestart(),
            (std::vector<std::string>{"OSTRA|RAYON|RED|300|2|BOX A", "MADEIRA|POLY|BLUE|100|1|SHELF",
                                      "OSTRA|METAL|GOLD|100|1|"}));
}

TEST_F(StashWindowTest, TheGridsOwnDeleteKeyAsksFirst) {
  Open();
  TTzGrid* grid = Grid();
  ClickRow(grid, 0);
  MessageDialogTestSeam::SetNextAnswers("C");
  // Ctrl+Delete in the grid asks the same question: the cancelled try keeps row 0 (100), the
  // confirmed one removes it.
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(GridColumn(grid, 2).size(), 3u);
  MessageDialogTestSeam::SetNextAnswers("O");
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(GridColumn(grid, 2), (std::vector<std::string>{"200", "300"}));
  Click(Find<QPushButton>("BitBtn4"));
  window_.reset();
  EXPECT_EQ(StashFileAfterRestart().size(), 3u);
}

TEST_F(StashWindowTest, EditBoxesUpperCaseLimitAndReachTheFileOnRowChangeAndOk) {
  Open();
  auto* location = Find<TTzEdit>("TzEdit5");
  auto* quantity = Find<TTzEdit>("TzEdit2");
  location->setFocus();
  location->selectAll();
  // Lower-case typing comes out upper-case in the location box.
  QTest::keyClicks(location, "shelf b");
  EXPECT_EQ(location->text(), "SHELF B");
  quantity->setFocus();
  quantity->selectAll();
  // The quantity box takes four characters at most, so the fifth is dropped.
  QTest::keyClicks(quantity, "12345");
  EXPECT_EQ(quantity->text(), "1234");
  // The row changes through the navigator.
  Click(Find<TTzNavigator>("TzNavigator1")->Button(nbNext));
  // Moving to the next row stores the first row's edits. The detail boxes then show colour 200.
  EXPECT_EQ(Find<TTzText>("TzText2")->text().trimmed(), "200");
  // An edit on this row, then OK.
  auto* name = Find<TTzEdit>("TzEdit4");
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, "forest");
  Click(Find<QPushButton>("BitBtn4"));
  window_.reset();
  // The first row's edits were written on the row change and the GREEN row's name on OK, both
  // upper-cased.
  EXPECT_EQ(StashFileAfterRestart(),
            (std::vector<std::string>{"OSTRA|RAYON|RED|300|2|BOX A", "MADEIRA|POLY|BLUE|100|1|SHELF",
                                      "OSTRA|POLY|FOREST|200|3|BOX B",
                                      "OSTRA|METAL|GOLD|100|1234|SHELF B"}));
}

TEST_F(StashWindowTest, GridEditsReachTheFileOnRowChangeAndOk) {
  Open();
  TTzGrid* grid = Grid();
  // Sets the location of row 0 (METAL 100). The click on row 2 that follows stores it by leaving
  // the row.
  TypeInCell(grid, 0, 5, "TIN 4");
  ClickRow(grid, 2);
  // Sets the QTY of row 2, the RAYON RED 300 thread. OK stores it.
  TypeInCell(grid, 2, 3, "7");
  Click(Find<QPushButton>("BitBtn4"));
  window_.reset();
  EXPECT_EQ(StashFileAfterRestart(),
            (std::vector<std::string>{"OSTRA|RAYON|RED|300|7|BOX A", "MADEIRA|POLY|BLUE|100|1|SHELF",
                                      "OSTRA|POLY|GREEN|200|3|BOX B", "OSTRA|METAL|GOLD|100|1|TIN 4"}));
}

TEST_F(StashWindowTest, DoubleClickShowsTheChipOrNoColorInfo) {
  // The master entry gives GREEN 200 the components 10, 20 and 30.
  AddMaster({{"OSTRA", "POLY", "GREEN", "200", false, 10, 20, 30}});
  Tfm_ownspool& w = Open();
  std::vector<uint32_t> chips;
  // Replaces the chip window with a recorder of the packed colour.
  w.ShowChip = [&](const ChipThread& t) { chips.push_back(t.packed); };
  TTzGrid* grid = Grid();
  DoubleClickRow(grid, 1);  // POLY GREEN 200
  // Packed as 10 + 256 × 20 + 65536 × 30 = 1971210.
  EXPECT_EQ(chips, (std::vector<uint32_t>{10u + 256u * 20u + 65536u * 30u}));
  MessageDialogTestSeam::SetNextAnswers("O");
  // METAL GOLD has no master entry, so an information box is shown instead of a chip.
  DoubleClickRow(grid, 0);  // METAL GOLD: not in the master
  ASSERT_EQ(MessageDialogTestSeam::Shown().size(), 1u);
  EXPECT_EQ(MessageDialogTestSeam::Shown()[0].message, "No Color Info");
  EXPECT_EQ(MessageDialogTestSeam::Shown()[0].kind, "I");
  // The thread the master holds, its type edited in the grid.
  TypeInCell(grid, 1, 1, "RAYON");
  MessageDialogTestSeam::SetNextAnswers("O");
  DoubleClickRow(grid, 1, 0);
  EXPECT_EQ(MessageDialogTestSeam::Shown().size(), 2u);
  EXPECT_EQ(chips.size(), 1u);
  Click(Find<QPushButton>("BitBtn4"));
}

TEST_F(StashWindowTest, AnEmptyBrandStashShowsNothingAndStaysHarmless) {
  // Removing every OSTRA row leaves the editor with nothing to show.
  DeleteCompany(tables().ownspool, "m_company", "OSTRA");
  Open();
  EXPECT_EQ(Grid()->model()->rowCount(), 0);
  EXPECT_EQ(Find<TTzText>("TzText1")->text().trimmed(), "");
  // The destructor fails on leftover answers, so Delete must still ask this question with no row.
  // The file keeps only the MADEIRA line.
  MessageDialogTestSeam::SetNextAnswers("O");
  Click(Find<QPushButton>("BitBtn2"));
  Click(Find<QPushButton>("BitBtn4"));
  window_.reset();
  EXPECT_EQ(StashFileAfterRestart(), (std::vector<std::string>{"MADEIRA|POLY|BLUE|100|1|SHELF"}));
}

TEST_F(StashWindowTest, EscapeClosesAsOkDoes) {
  Open();
  auto* location = Find<TTzEdit>("TzEdit5");
  location->setFocus();
  location->selectAll();
  QTest::keyClicks(location, "bin 9");
  // Escape closes the window as OK does: it lifts the filter and stores the pending location edit.
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(Visible(tables().ownspool).size(), 4u);
  window_.reset();
  EXPECT_EQ(StashFileAfterRestart()[3], "OSTRA|METAL|GOLD|100|1|BIN 9");
}

// Records the text of a label each time it paints.
class PaintedTexts : public QObject {
 public:
  // Returns false so the label still paints. The static_cast holds because the filter is installed
  // on a QLabel only.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      texts.push_back(static_cast<QLabel*>(watched)->text().toStdString());
    }
    return false;
  }
  std::vector<std::string> texts;
};

// The add-from window, opened by "Add to Stash" and answered inside.
class AddFromWindowTest : public StashWindowTest {
 protected:
  // Opens the add-from window from the editor and runs `act` in it.
  void InAddFrom(std::function<void(Tfm_addfrom*)> act) {
    // The click below blocks while the add-from window runs modally, so the action is registered
    // first and runs inside it. Each action here ends by clicking a button that closes the window.
    svtest::WhenModal("fm_addfrom", [act](QWidget* w) {
      Settle();
      act(static_cast<Tfm_addfrom*>(w));
    });
    Click(Find<QPushButton>("BitBtn1"));
  }
  static std::vector<std::string> Marks(Tfm_addfrom* w) {
    std::vector<std::string> marked;
    TTzGrid* grid = w->findChild<TTzGrid*>("TzGrid1");
    grid->SyncNow();
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
      // Column 4 holds the mark as a check state. The colour number of each marked row is taken
      // from column 2.
      if (grid->model()->index(r, 4).data(Qt::CheckStateRole).toInt() == Qt::Checked) {
        marked.push_back(grid->CellText(r, 2).trimmed().toStdString());
      }
    }
    return marked;
  }
};

TEST_F(AddFromWindowTest, AddsTheMarkedThreadsSkippingOneOwned) {
  Open();
  std::vector<std::string> statuses;
  InAddFrom([&](Tfm_addfrom* w) {
    EXPECT_EQ(w->windowTitle(), "Add From Thread Database");
    EXPECT_EQ(w->findChild<QLabel*>("Label3")->text(), "Selecting Numbers");
    TTzGrid* grid = w->findChild<TTzGrid*>("TzGrid1");
    // The list shows the brand's threads sorted as text, so "1001" comes before "200".
    EXPECT_EQ(GridColumn(grid, 2), (std::vector<std::string>{"1001", "200", "3001"}));
    // A double click toggles a row's mark.
    DoubleClickRow(grid, 1);  // 200: owned already
    DoubleClickRow(grid, 2);  // 3001
    EXPECT_EQ(Marks(w), (std::vector<std::string>{"200", "3001"}));
    // What the status label paints while the run goes on.
    PaintedTexts painted;
    w->findChild<QLabel*>("Label3")->installEventFilter(&painted);
    Click(w->findChild<QPushButton*>("BitBtn1"));
    // 200 is owned and skipped, so the first status painted during the run names 3001.
    EXPECT_EQ(painted.texts.at(0), "Adding OSTRA       RAYON       3001    ");
    statuses.push_back(w->findChild<QLabel*>("Label3")->text().toStdString());
    // A finished run clears the marks and leaves "All Records Added" on the label.
    EXPECT_TRUE(Marks(w).empty());
    Click(w->findChild<QPushButton*>("BitBtn2"));
  });
  EXPECT_EQ(statuses, (std::vector<std::string>{"All Records Added"}));
  TTzGrid* grid = Grid();
  // The editor's grid now includes 3001, and its current row is back on the first row.
  EXPECT_EQ(GridColumn(grid, 2), (std::vector<std::string>{"100", "200", "300", "3001"}));
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_EQ(tables().ownspool.CurrentOrder(), 5);
  Click(Find<QPushButton>("BitBtn4"));
  window_.reset();
  const auto file = StashFileAfterRestart();
  ASSERT_EQ(file.size(), 5u);
  EXPECT_EQ(file[2], "OSTRA|POLY|GREEN|200|3|BOX B") << "the owned thread unchanged";
  // The added thread has quantity 1 and an empty location. The owned 200 line keeps its own
  // values.
  EXPECT_EQ(file[4], "OSTRA|RAYON|MINT|3001|1|");
}

TEST_F(AddFromWindowTest, MarksSurviveCancelAndARestart) {
  Open();
  InAddFrom([&](Tfm_addfrom* w) {
    TTzGrid* grid = w->findChild<TTzGrid*>("TzGrid1");
    DoubleClickRow(grid, 0);
    DoubleClickRow(grid, 2);
    // The second double click on 3001 removes its mark again, so only 1001 stays marked.
    DoubleClickRow(grid, 2);  // twice: as it was
    Click(w->findChild<QPushButton*>("BitBtn2"));
  });
  InAddFrom([&](Tfm_addfrom* w) {
    // Cancel keeps the marks, and they are still there after the editor is closed and reopened.
    EXPECT_EQ(Marks(w), (std::vector<std::string>{"1001"}));
    Click(w->findChild<QPushButton*>("BitBtn2"));
  });
  Click(Find<QPushButton>("BitBtn4"));
  window_.reset();
  EXPECT_EQ(StashFileAfterRestart().size(), 4u) << "Cancel adds nothing";
  Open();
  InAddFrom([&](Tfm_addfrom* w) {
    EXPECT_EQ(Marks(w), (std::vector<std::string>{"1001"}));
    // OK adds the marked thread and closes.
    Click(w->findChild<QPushButton*>("BitBtn3"));
    EXPECT_FALSE(w->isVisible());
  });
  EXPECT_EQ(GridColumn(Grid(), 2), (std::vector<std::string>{"100", "1001", "200", "300"}));
}

TEST_F(AddFromWindowTest, SelectAllThenUnselectAllAndTheCheckBoxIsStoredAtOnce) {
  Open();
  InAddFrom([&](Tfm_addfrom* w) {
    // BitBtn4 marks every row and BitBtn5 clears every mark; neither changes the row order.
    Click(w->findChild<QPushButton*>("BitBtn4"));
    EXPECT_EQ(Marks(w), (std::vector<std::string>{"1001", "200", "3001"}));
    Click(w->findChild<QPushButton*>("BitBtn5"));
    EXPECT_TRUE(Marks(w).empty());
    TTzGrid* grid = w->findChild<TTzGrid*>("TzGrid1");
    EXPECT_EQ(GridColumn(grid, 2), (std::vector<std::string>{"1001", "200", "3001"}));
    // A tick in the QTY box, without leaving the row.
    ClickRow(grid, 1);
    // The check is set directly in the model while the row stays current. The read-back after the
    // restart shows it was stored without a row change.
    grid->model()->setData(grid->model()->index(1, 4), Qt::Checked, Qt::CheckStateRole);
    Settle();
    Click(w->findChild<QPushButton*>("BitBtn2"));
  });
  Click(Find<QPushButton>("BitBtn4"));
  window_.reset();
  StashFileAfterRestart();
  // Order 2 of the list is used to read back the marked threads.
  tables().inthread.SetOrderTo(2);
  EXPECT_EQ(Marked(), (std::vector<std::string>{"200"}));
}

// Mend: with no thread of the brand in the list, every button and the
// double click change nothing and the program goes on.
TEST_F(AddFromWindowTest, AnEmptyListLeavesTheWindowUsable) {
  DeleteCompany(tables().inthread, "t_company", "OSTRA");
  Open();
  InAddFrom([&](Tfm_addfrom* w) {
    TTzGrid* grid = w->findChild<TTzGrid*>("TzGrid1");
    grid->SyncNow();
    // With no OSTRA thread in the list, the grid may still show a blank new row, and that row has
    // no colour number.
    ASSERT_LE(grid->model()->rowCount(), 1) << "at most the grid's blank new row";
    if (grid->model()->rowCount() == 1) {
      EXPECT_EQ(grid->CellText(0, 2).trimmed(), "");
    }
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    // Select all, unselect all and add are all used on the empty list. The add run still ends with
    // the usual status text.
    for (const char* b : {"BitBtn4", "BitBtn5", "BitBtn1"}) Click(w->findChild<QPushButton*>(b));
    EXPECT_EQ(w->findChild<QLabel*>("Label3")->text(), "All Records Added");
    Click(w->findChild<QPushButton*>("BitBtn3"));
  });
  EXPECT_TRUE(MessageDialogTestSeam::Shown().empty()) << "no error box";
  Click(Find<QPushButton>("BitBtn4"));
  window_.reset();
  EXPECT_EQ(StashFileAfterRestart().size(), 4u);
  int rows = 0;
  // Only the other brand's thread remains in the list, so nothing was added to it.
  for (tables().inthread.GoTop(); !tables().inthread.dEOF(); tables().inthread.Skip(1)) ++rows;
  EXPECT_EQ(rows, 1) << "nothing written to the list";
}

}  // namespace
}  // namespace sv
