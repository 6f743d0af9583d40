// For start-up timing and install checks: ends the program once a window has
// been painted for the first time, and prints when that was ("shown NS", on
// the monotonic clock), so that a caller can tell how long the start took.
#ifndef SV_PLATFORM_QUIT_WHEN_PAINTED_H_
#define SV_PLATFORM_QUIT_WHEN_PAINTED_H_

#include <time.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace sv {

class QuitWhenPainted : public QObject {
 public:
  // Owned by the window; install it before the window is shown.
  explicit QuitWhenPainted(QWidget* window) : QObject(window) {
    window->installEventFilter(this);
    // A window that is never painted must not leave the program running.
    QTimer::singleShot(30000, this, [] { QApplication::exit(1); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      // After the paint in progress has finished.
      QTimer::singleShot(0, this, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("shown %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QApplication::exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool painted_ = false;
};

}  // namespace sv

#endif  // SV_PLATFORM_QUIT_WHEN_PAINTED_H_
