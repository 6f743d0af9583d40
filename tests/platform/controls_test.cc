/*
 * Exercises the data-aware controls and platform services against a five-record stash table. A
 * navigator and a label share one table, so each move, whether made by a click or by the program,
 * must show in the label. Edit boxes must keep upper case and their length limit, and must treat
 * Enter correctly. Engine warnings and halts go through message boxes that the dialog seam
 * records. Any modal box or dialog is answered by a timer that is queued before the call that
 * blocks on it.
 */
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QColorDialog>
#include <QTimer>
#include <QUrl>
#include <QEventLoop>
#include <thread>

#include "engine/error.h"
#include "platform/colour_dialog.h"
#include "platform/engine_boxes.h"
#include "platform/qt_user_port.h"
#include "platform/shell_open.h"
#include "platform/tz_edit.h"
#include "platform/tz_navigator.h"
#include "platform/tz_text.h"
#include "stash_table.h"
#include "support/text.h"

namespace sv {
namespace {

class ControlsTest : public svtest::StashTableTest {
 protected:
  void SetUp() override {
    StashTableTest::SetUp();
    // Five records: record n has company "C<n>" and colour number 1000 - n, so record 2's colour
    // is "998".
    Fill(5);
  }
};

TEST_F(ControlsTest, NavigatorMovesTheTableAndTheFieldLabelFollows) {
  TTzNavigator nav;
  TTzText label;
  label.SetDataField("m_company");
  nav.SetDataSource(table_.get());
  label.SetDataSource(table_.get());
  std::vector<TNavigateBtn> clicks;
  // Counts every button press, so the five clicks below must give five entries.
  nav.OnClick = [&](TTzNavigator*, TNavigateBtn b) { clicks.push_back(b); };
  EXPECT_EQ(label.text(), "C1");
  // SetUp leaves the table at the top, so Prior has nowhere to go.
  EXPECT_FALSE(nav.Button(nbPrior)->isEnabled()) << "at the first record";
  struct Step {
    TNavigateBtn button;
    int record;
  } steps[] = {{nbNext, 2}, {nbNext, 3}, {nbLast, 5}, {nbPrior, 4}, {nbFirst, 1}};
  for (const Step& s : steps) {
    QTest::mouseClick(nav.Button(s.button), Qt::LeftButton);
    EXPECT_EQ(table_->RecNo(), s.record);
    EXPECT_EQ(label.text().toStdString(), "C" + std::to_string(s.record));
  }
  EXPECT_EQ(clicks.size(), 5u);
  EXPECT_EQ(nav.Button(nbNext)->accessibleName(), "Next");
  // The table is moved without a click, so only the binding can update the label.
  table_->Go(4);
  EXPECT_EQ(label.text(), "C4") << "a move by the program shows too";
  table_->SetCField("m_company", "NEW");
  EXPECT_EQ(label.text(), "NEW") << "and a field set by the program";
  table_->GoTop();
}

TEST_F(ControlsTest, EditBoxTypesUpperCaseWithinItsLengthIntoTheRecord) {
  QDialog window;
  auto* ok = new QPushButton("OK", &window);
  ok->setDefault(true);
  int presses = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++presses; });
  auto* edit = new TTzEdit(&window);
  edit->SetCharCase(ecUpperCase);
  // Length 4 with upper case: typing "ab12345" over the selection should leave "AB12", with the
  // extra characters dropped and the letters raised.
  edit->SetMaxLength(4);
  edit->SetDataField("m_color");
  edit->SetDataSource(table_.get());
  window.show();
  table_->Go(2);
  EXPECT_EQ(edit->text(), "998");
  edit->setFocus();
  // Selecting the old "998" first makes the typed text replace it instead of being inserted into
  // it.
  edit->selectAll();
  QTest::keyClicks(edit, "ab12345");
  EXPECT_EQ(edit->text(), "AB12");
  EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  // On a QDialog, Return normally clicks the default button, so the counter shows whether the edit
  // box kept the key.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(presses, 0) << "Enter stays in the edit box";
  EXPECT_EQ(window.focusWidget(), edit);
  // The typed text is the table's current value; the window stores it.
  EXPECT_EQ(TrimRightText(table_->GetField("m_color")), "AB12");
  // Replace stores the record. Moving away and back rereads it from the file, which proves the
  // value was written.
  table_->Replace();
  table_->GoTop();
  table_->Go(2);
  EXPECT_EQ(TrimRightText(table_->GetField("m_color")), "AB12");
  EXPECT_EQ(edit->text(), "AB12");
}

// Unlike the bound edit box, this box has no length limit, and Return should press the default
// button. The other button adds 100, so a press on the wrong button shows up in the count.
TEST_F(ControlsTest, MaskEditIsUnboundUpperCaseAndEnterPressesTheDefaultButton) {
  QWidget window;
  auto* other = new QPushButton("Other", &window);
  auto* calc = new QPushButton("Perform Color Match", &window);
  calc->setObjectName("calcbutn");
  calc->setDefault(true);
  int presses = 0;
  QObject::connect(calc, &QPushButton::clicked, [&] { ++presses; });
  QObject::connect(other, &QPushButton::clicked, [&] { presses += 100; });
  auto* mask = new TTzMaskEdit(&window);
  window.show();
  mask->setFocus();
  const std::string long_text(40, 'x');
  QTest::keyClicks(mask, QString::fromStdString(long_text));
  EXPECT_EQ(mask->text(), QString(40, 'X')) << "no length limit";
  QTest::keyClick(mask, Qt::Key_Return);
  EXPECT_EQ(presses, 1);
}

TEST_F(ControlsTest, EngineBoxesShowHaltsAndWarnings) {
  // From here on, engine warnings and halts open message boxes, and the seam records each one.
  InstallEngineBoxes();
  // A real box, answered through a timer.
  QString shown;
  // ShowWarning blocks in the box's modal loop. This zero timer fires inside that loop, finds the
  // box as the active modal widget and closes it with Return.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    shown = box->windowTitle();
    QTest::keyClick(box, Qt::Key_Return);
  });
  ShowWarning("Could not create 'x.svx'");
  EXPECT_EQ(MessageDialogTestSeam::Shown().back().message, "Could not create 'x.svx'");
  EXPECT_EQ(MessageDialogTestSeam::Shown().back().kind, "") << "a plain box";
  EXPECT_FALSE(shown.isEmpty());

  // The halt box takes this queued answer, so no timer is needed. TearDown checks that the answer
  // was used.
  MessageDialogTestSeam::SetNextAnswers("O");
  ShowHaltBox("Program halted.", "Error # 202 (File not found)\r\nx.svx");
  EXPECT_EQ(MessageDialogTestSeam::Shown().back().caption, "Program halted.");
  EXPECT_EQ(MessageDialogTestSeam::Shown().back().kind, "H") << "a stop icon";
  // Clears both hooks so that later tests in the same process don't raise these boxes.
  SetHaltHook(nullptr);
  SetWarningHook(nullptr);
}

// The program opens its tables on a thread of its own while the splash window
// is drawn; a box the engine raises there is shown by the window thread.
TEST_F(ControlsTest, AnEngineBoxRaisedOnAnotherThreadIsShownByTheWindowThread) {
  InstallEngineBoxes();
  bool on_window_thread = false;
  // Polls every 10 ms because the box appears at an unknown time from the other thread. Until then
  // each tick finds no modal widget and returns.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    on_window_thread = box->thread() == QApplication::instance()->thread();
    QTest::keyClick(box, Qt::Key_Return);
  });
  answer.start(10);
  QEventLoop loop;
  // ShowWarning blocks this thread until the box is answered. Only after that does the queued quit
  // end the window thread's loop.
  std::thread opener([&loop] {
    ShowWarning("Could not create 'x.svx'");
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  opener.join();
  // The box's widget must belong to the application's thread, not to the opener.
  EXPECT_TRUE(on_window_thread);
  ASSERT_FALSE(MessageDialogTestSeam::Shown().empty());
  EXPECT_EQ(MessageDialogTestSeam::Shown().back().message, "Could not create 'x.svx'");
  SetHaltHook(nullptr);
  SetWarningHook(nullptr);
}

TEST(HaltBoxDeathTest, TheProgramEndsWithTheErrorCodeAfterTheBox) {
  // The threadsafe style re-runs the test binary for the death test instead of forking a process
  // that already has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The halt box is answered with "O", and the process should then end with the error number 202
  // as its exit code.
  EXPECT_EXIT(
      {
        InstallEngineBoxes();
        MessageDialogTestSeam::SetNextAnswers("O");
        ReportError(202, "x.svx");
      },
      ::testing::ExitedWithCode(202), "");
}

TEST(UserPortTest, WaitCursorsNest) {
  QtUserPort port;
  {
    WaitCursor outer(port);
    // Wait cursors count their depth. The inner one raises the depth to 2, and the wait cursor
    // stays until the outer one ends.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      WaitCursor inner(port);
      EXPECT_EQ(port.WaitDepth(), 2);
    }
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // An EndWait with no wait open leaves the depth at 0 instead of going negative.
  port.EndWait();  // unbalanced: nothing
  EXPECT_EQ(port.WaitDepth(), 0);
  MessageDialogTestSeam::Reset();
  MessageDialogTestSeam::SetNextAnswers("N");
  // The seam's "N" comes back as the character of the "&No" choice.
  EXPECT_EQ(port.MessageDialog("", "?", "Save?", "&Yes &No"), 'N');
}

TEST(ShellOpenTest, OnlyMailAndWebAddresses) {
  std::vector<QString> opened;
  // Every address that reaches the handler is recorded, so the final list shows exactly what was
  // opened.
  SetShellOpenHandler([&](const QUrl& url) {
    opened.push_back(url.toString());
    return true;
  });
  EXPECT_TRUE(ShellOpen("mailto:support@example.com"));
  EXPECT_TRUE(ShellOpen("https://example.com/threads"));
  // A file URL, a bare path and an empty string are all refused before they reach the handler.
  EXPECT_FALSE(ShellOpen("file:///etc/passwd"));
  EXPECT_FALSE(ShellOpen("/bin/sh"));
  EXPECT_FALSE(ShellOpen(""));
  EXPECT_EQ(opened, (std::vector<QString>{"mailto:support@example.com",
                                          "https://example.com/threads"}));
  SetShellOpenHandler(nullptr);
}

TEST(ColourDialogTest, KeepsTheLastColourPicked) {
  // Red is the low byte, then green, then blue: (1, 2, 3) gives 1 + 512 + 196608 = 0x030201.
  EXPECT_EQ(PackedOfColour(QColor(1, 2, 3)), 1u + 256u * 2u + 65536u * 3u);
  EXPECT_EQ(ColourOfPacked(0x030201), QColor(1, 2, 3));
  // Queues a timer that runs inside PickColour's modal dialog. It records the colour the dialog
  // opened with, then sets the pick and accepts or rejects.
  auto answer = [](QColor pick, bool accept, QColor* offered) {
    QTimer::singleShot(0, [=] {
      auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      *offered = dialog->currentColor();
      dialog->setCurrentColor(pick);
      accept ? dialog->accept() : dialog->reject();
    });
  };
  QColor offered;
  uint32_t packed = 7;
  answer(QColor(10, 20, 30), true, &offered);
  EXPECT_TRUE(PickColour(nullptr, packed));
  EXPECT_EQ(packed, PackedOfColour(QColor(10, 20, 30)));
  answer(QColor(99, 99, 99), false, &offered);
  // A rejected dialog returns false and leaves the packed value as the last accepted pick.
  EXPECT_FALSE(PickColour(nullptr, packed));
  EXPECT_EQ(offered, QColor(10, 20, 30)) << "the last colour is offered again";
  EXPECT_EQ(packed, PackedOfColour(QColor(10, 20, 30)));
}

}  // namespace
}  // namespace sv
