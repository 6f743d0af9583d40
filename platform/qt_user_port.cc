/*
 * Passes dialog calls to the program's message and input dialogs. It counts nested waits, each
 * paired with one Qt override cursor.
 */
#include "platform/qt_user_port.h"

#include <QApplication>

#include "support/message_dialog.h"

namespace sv {

char QtUserPort::MessageDialog(const std::string& caption, const std::string& kind,
                               const std::string& message, const std::string& buttons) {
  return sv::MessageDialog(caption, kind, message, buttons);
}

bool QtUserPort::InputDialog(const std::string& caption, const std::string& kind,
                             const std::string& prompt, std::string& text) {
  return sv::InputDialog(caption, kind, prompt, text);
}

void QtUserPort::BeginWait() {
  ++depth_;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUserPort::EndWait() {
  // An unmatched EndWait is ignored, so Qt's cursor stack is never popped more times than this
  // port pushed onto it.
  if (depth_ == 0) return;
  --depth_;
  QApplication::restoreOverrideCursor();
}

}  // namespace sv
