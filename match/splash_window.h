// The window shown while the program starts and its tables open.
#ifndef SV_MATCH_SPLASH_WINDOW_H_
#define SV_MATCH_SPLASH_WINDOW_H_

#include <QWidget>

class QLabel;

namespace sv {

class TSplashWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TSplashWindow(QWidget* parent = nullptr);
  // Shows it centred and paints it at once.
  void ShowNow();

  QLabel* Image1;
  QLabel* Title;
  QLabel* Image2;
  QLabel* Credit;
};

}  // namespace sv

#endif  // SV_MATCH_SPLASH_WINDOW_H_
