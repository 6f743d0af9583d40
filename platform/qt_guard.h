// The boundary between Qt's event loop and the engine: an exception raised
// under a Qt callback is caught here and its text shown in a box, so nothing
// is thrown through Qt.
#ifndef SV_PLATFORM_QT_GUARD_H_
#define SV_PLATFORM_QT_GUARD_H_

#include <QString>
#include <string>
#include <utility>

#include "platform/engine_boxes.h"

namespace sv {

// Runs f; answers false after showing the error when it threw.
template <typename F>
bool Guarded(F&& f) {
  try {
    std::forward<F>(f)();
    return true;
  } catch (const std::exception& e) {
    ShowErrorBox(e.what());
  } catch (...) {
    ShowErrorBox("Unknown error");
  }
  return false;
}

// Windows-1252 program text to and from Qt strings.
QString FromAnsi(const std::string& text);
std::string ToAnsi(const QString& text);

}  // namespace sv

#endif  // SV_PLATFORM_QT_GUARD_H_
