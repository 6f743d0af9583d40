// The arrow while a modal box waits for the user; the previous shape comes
// back however the call ends.
#ifndef SV_PLATFORM_ARROW_CURSOR_H_
#define SV_PLATFORM_ARROW_CURSOR_H_

#include <QApplication>

namespace sv {

class ArrowCursor {
 public:
  ArrowCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
  ~ArrowCursor() { QApplication::restoreOverrideCursor(); }
  ArrowCursor(const ArrowCursor&) = delete;
  ArrowCursor& operator=(const ArrowCursor&) = delete;
};

}  // namespace sv

#endif  // SV_PLATFORM_ARROW_CURSOR_H_
