/*
 * Tests MessageDialog and InputDialog on real Qt windows. WhenShown queues a zero-delay timer, so
 * it must be called before the dialog call: the timer fires inside the dialog's modal loop,
 * inspects the window, then presses a button found by its object name "buttonN", or Escape.
 * MessageDialogTestSeam records each dialog shown and can answer queued letters or input without a
 * person. SetUp resets the seam and fixes the screen size so that centring gives known numbers,
 * and TearDown checks that no override cursor is left behind.
 */
#include "support/message_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/gt_form.h"

namespace sv {
namespace {

class MessageDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDialogTestSeam::Reset();
    SetScreenSize(QSize(1440, 900));
  }
  void TearDown() override {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is restored";
    MessageDialogTestSeam::Reset();
  }

  // Runs `look` on the modal dialog once it is up, then presses `button`
  // (0: Escape, -1: `look` closes it), as a person would.
  static void WhenShown(std::function<void(QDialog*)> look, int button) {
    // Zero delay means the lambda runs at the first event loop pass, which is the dialog's own
    // modal loop.
    QTimer::singleShot(0, [look, button] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // A failed ASSERT here leaves only the lambda, not the test.
      ASSERT_NE(dialog, nullptr);
      look(dialog);
      if (button < 0) return;
      if (button == 0) {
        QTest::keyClick(dialog, Qt::Key_Escape);
      } else {
        // Buttons are numbered from 1, left to right.
        auto* b = dialog->findChild<QPushButton*>(QStringLiteral("button%1").arg(button));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
      }
    });
  }
  static QStringList Captions(QDialog* d) {
    QStringList out;
    // The scan stops at the first number with no button.
    for (int k = 1; auto* b = d->findChild<QPushButton*>(QStringLiteral("button%1").arg(k)); ++k) {
      out << b->text();
    }
    return out;
  }
};

// With kind "?" and an empty caption, the dialog has no title bar. Pressing button 2 ("Ok")
// answers 'O', the first letter of its caption.
TEST_F(MessageDialogTest, QuestionWithoutCaptionAnswersTheLetterOfThePressedButton) {
  bool looked = false;
  WhenShown(
      [&](QDialog* d) {
        looked = true;
        EXPECT_TRUE(d->isModal());
        EXPECT_TRUE(d->windowFlags() & Qt::FramelessWindowHint) << "no title bar";
        EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(Captions(d), (QStringList{"Cancel", "Ok"}));
        auto* message = d->findChild<QLabel*>("Message");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), "Delete Thread");
        auto* icon = d->findChild<QLabel*>("Image");
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->size(), QSize(32, 32));
        EXPECT_FALSE(icon->pixmap().isNull());
        EXPECT_EQ(d->palette().color(QPalette::Window), QColor(192, 192, 192));
        EXPECT_TRUE(d->font().bold());
        EXPECT_EQ(d->font().pixelSize(), 11);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        // Centred on the screen size taken at start.
        EXPECT_EQ(d->x(), (1440 - d->width()) / 2);
        EXPECT_EQ(d->y(), (900 - d->height()) / 2);
        // Buttons left to right, on one row near the bottom.
        auto* b1 = d->findChild<QPushButton*>("button1");
        auto* b2 = d->findChild<QPushButton*>("button2");
        EXPECT_LT(b1->x(), b2->x());
        // The button row sits 10 pixels above the bottom edge.
        EXPECT_EQ(b1->y(), d->height() - b1->height() - 10);
        EXPECT_EQ(b1->accessibleName(), "Cancel");
      },
      2);
  EXPECT_EQ(MessageDialog("", "?", "Delete Thread", "Cancel Ok"), 'O');
  EXPECT_TRUE(looked);
}

TEST_F(MessageDialogTest, InformationWithCaption) {
  WhenShown(
      [](QDialog* d) {
        EXPECT_FALSE(d->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(d->windowTitle(), "SpoolVault");
        EXPECT_NE(d->findChild<QLabel*>("Image"), nullptr);
      },
      1);
  // The caption is used after its leading blanks are dropped, which is also what the seam records.
  EXPECT_EQ(MessageDialog("  SpoolVault", "I", "No Color Info", "OK"), 'O');
  EXPECT_EQ(MessageDialogTestSeam::Shown().back().caption, "SpoolVault") << "leading blanks go";
}

TEST_F(MessageDialogTest, LinesLabelAndDefaults) {
  WhenShown(
      [](QDialog* d) {
        auto* message = d->findChild<QLabel*>("Message");
        EXPECT_EQ(message->text(), "One\nTwo\nThree");
        EXPECT_EQ(message->height(), 3 * QFontMetrics(DialogFont()).height());
        EXPECT_EQ(d->findChild<QLabel*>("Image"), nullptr) << "unknown kind: no icon";
        EXPECT_EQ(Captions(d), QStringList{"&OK"}) << "an empty list gives one OK";
        QPushButton* ok = d->findChild<QPushButton*>("button1");
        EXPECT_EQ(ok->width(), QFontMetrics(DialogFont()).horizontalAdvance("WOK W"));
      },
      1);
  // Both ";" and "\r\n" break a line, giving three lines. A list of blanks gives one "&OK" button,
  // sized to "WOK W" in the dialog font.
  EXPECT_EQ(MessageDialog("", "x", "One;Two\r\nThree", "  "), 'O');
}

TEST_F(MessageDialogTest, AcceleratorsAndClosing) {
  WhenShown([](QDialog*) {}, 2);
  // "&" marks the answer letter, so the second button "E&xit" answers 'X'.
  EXPECT_EQ(MessageDialog("Q", "!", "Go on?", "&Yes_Please E&xit"), 'X');
  // Escape counts as the second button; with one button nothing is answered.
  WhenShown([](QDialog*) {}, 0);
  // With two buttons, Escape answers the letter of the second one, 'N'. With a single button it
  // answers a blank.
  EXPECT_EQ(MessageDialog("Q", "", "Keep?", "Yes_Use_Existing No_Add_Another"), 'N');
  WhenShown([](QDialog*) {}, 0);
  EXPECT_EQ(MessageDialog("Q", "", "Note", "OK"), ' ');
}

TEST_F(MessageDialogTest, TheSeamPressesButtonsOfTheRealWindow) {
  // Each letter in "CO" is used by one call, which presses the button with that letter. Both are
  // used up after two calls, and both dialogs are recorded.
  MessageDialogTestSeam::SetNextAnswers("CO");
  EXPECT_EQ(MessageDialog("", "?", "First", "Cancel Ok"), 'C');
  EXPECT_EQ(MessageDialog("", "?", "Second", "Cancel Ok"), 'O');
  EXPECT_EQ(MessageDialogTestSeam::PendingAnswers(), 0);
  ASSERT_EQ(MessageDialogTestSeam::Shown().size(), 2u);
  EXPECT_EQ(MessageDialogTestSeam::Shown()[1].message, "Second");
  EXPECT_EQ(MessageDialogTestSeam::Shown()[1].buttons, "Cancel Ok");
}

TEST_F(MessageDialogTest, InputBox) {
  std::string text;
  WhenShown(
      [](QDialog* d) {
        auto* edit = d->findChild<QLineEdit*>("Edit");
        ASSERT_NE(edit, nullptr);
        // The default text is 20 blanks, and the edit shows it with the trailing blanks removed.
        EXPECT_EQ(edit->text(), "") << "20 blanks less the trailing ones";
        // The edit is as wide as 20 'W' characters plus 8 pixels.
        EXPECT_EQ(edit->width(), QFontMetrics(DialogFont()).horizontalAdvance(QString(20, 'W')) + 8);
        EXPECT_EQ(Captions(d), (QStringList{"&OK", "&Cancel"}));
        QTest::keyClicks(edit, "Blue Mix");
        QTest::keyClick(edit, Qt::Key_Return);  // presses OK
      },
      -1);
  EXPECT_TRUE(InputDialog("Name", "", "Chart name", text));
  EXPECT_EQ(text, "Blue Mix");

  std::string kept = "Old";
  // A cancel answer returns false and leaves the string unchanged.
  MessageDialogTestSeam::SetNextInput("New", 'C');
  EXPECT_FALSE(InputDialog("Name", "", "Chart name", kept));
  EXPECT_EQ(kept, "Old");
  std::string empty;
  // Closing also returns false, yet the string then holds the 20-blank default.
  MessageDialogTestSeam::SetNextInput("ignored", MessageDialogTestSeam::kClose);
  EXPECT_FALSE(InputDialog("Name", "", "Chart name", empty));
  EXPECT_EQ(empty, std::string(20, ' '));
  // A single non-ASCII byte goes in and comes back unchanged.
  MessageDialogTestSeam::SetNextInput("Caf\xE9");
  std::string typed = "Start";
  EXPECT_TRUE(InputDialog("Name", "?", "Chart name", typed));
  EXPECT_EQ(typed, "Caf\xE9") << "Windows-1252 in and out";
}

TEST_F(MessageDialogTest, TheCursorComesBackAsItWas) {
  // The dialog shows an arrow over a wait cursor, and the wait cursor returns afterwards. The test
  // pops its own override so that TearDown finds none.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  WhenShown([](QDialog*) { EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor); }, 1);
  MessageDialog("", "", "Busy", "OK");
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QApplication::restoreOverrideCursor();
}

}  // namespace
}  // namespace sv
