#include "platform/engine_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "engine/error.h"
#include "platform/arrow_cursor.h"
#include "platform/dialog_seam.h"
#include "platform/qt_guard.h"

namespace sv {
namespace {

// A box of the system's own kind (not the program's message dialog: these
// texts are shown as they are, ';' and all), with OK, or OK and Cancel when
// it asks. True for OK. Tests answer it through the seam without a window.
bool RunBox(const std::string& caption, QMessageBox::Icon icon, const char* kind,
            const std::string& text, bool asks) {
  // The tables open on a thread of their own at start; a box is always
  // shown by the window system's thread, which waits in an event loop.
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
    bool ok = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ok = RunBox(caption, icon, kind, text, asks); },
        Qt::BlockingQueuedConnection);
    return ok;
  }
  MessageDialogTestSeam::Record({caption, kind, text, asks ? "OK Cancel" : "OK"});
  if (auto answer = MessageDialogTestSeam::TakeAnswer()) return answer->letter == 'O';
  QMessageBox box(icon, FromAnsi(caption), FromAnsi(text),
                  asks ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(asks ? "ConfirmBox" : "EngineBox");
  ArrowCursor arrow;
  return box.exec() == QMessageBox::Ok;
}

std::string ApplicationCaption() {
  QString name = QApplication::applicationDisplayName();
  return name.isEmpty() ? std::string("SpoolVault") : ToAnsi(name);
}

}  // namespace

void ShowHaltBox(const std::string& caption, const std::string& text) {
  RunBox(caption, QMessageBox::Critical, "H", text, false);
}

void ShowWarningBox(const std::string& text) {
  RunBox(ApplicationCaption(), QMessageBox::NoIcon, "", text, false);
}

void ShowErrorBox(const std::string& text) {
  RunBox(ApplicationCaption(), QMessageBox::Critical, "H", text, false);
}

bool ConfirmBox(const std::string& text) {
  return RunBox(ApplicationCaption(), QMessageBox::Question, "?", text, true);
}

void InstallEngineBoxes() {
  SetHaltHook(&ShowHaltBox);
  SetWarningHook(&ShowWarningBox);
}

}  // namespace sv
