#include "platform/engine_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "engine/error.h"
#include "platform/dialog_seam.h"
#include "platform/qt_guard.h"

namespace sv {
namespace {

// A box of the system's own kind (not the program's message dialog: these
// texts are shown as they are, ';' and all). Tests answer it through the
// seam without a window.
void ShowBox(const std::string& caption, QMessageBox::Icon icon, const char* kind,
             const std::string& text) {
  // The tables open on a thread of their own at start; a box is always
  // shown by the window system's thread, which waits in an event loop.
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ShowBox(caption, icon, kind, text); },
        Qt::BlockingQueuedConnection);
    return;
  }
  MessageDialogTestSeam::Record({caption, kind, text, "OK"});
  if (MessageDialogTestSeam::TakeAnswer()) return;
  QMessageBox box(icon, FromAnsi(caption), FromAnsi(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName("EngineBox");
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();
}

std::string ApplicationCaption() {
  QString name = QApplication::applicationDisplayName();
  return name.isEmpty() ? std::string("SpoolVault") : ToAnsi(name);
}

}  // namespace

void ShowHaltBox(const std::string& caption, const std::string& text) {
  ShowBox(caption, QMessageBox::Critical, "H", text);
}

void ShowWarningBox(const std::string& text) {
  ShowBox(ApplicationCaption(), QMessageBox::NoIcon, "", text);
}

void ShowErrorBox(const std::string& text) {
  ShowBox(ApplicationCaption(), QMessageBox::Critical, "H", text);
}

bool ConfirmBox(const std::string& text) {
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
    bool answer = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { answer = ConfirmBox(text); }, Qt::BlockingQueuedConnection);
    return answer;
  }
  const std::string caption = ApplicationCaption();
  MessageDialogTestSeam::Record({caption, "?", text, "OK Cancel"});
  if (auto answer = MessageDialogTestSeam::TakeAnswer()) return answer->letter == 'O';
  QMessageBox box(QMessageBox::Question, FromAnsi(caption), FromAnsi(text),
                  QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
  box.setObjectName("ConfirmBox");
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  int result = box.exec();
  QApplication::restoreOverrideCursor();
  return result == QMessageBox::Ok;
}

void InstallEngineBoxes() {
  SetHaltHook(&ShowHaltBox);
  SetWarningHook(&ShowWarningBox);
}

}  // namespace sv
