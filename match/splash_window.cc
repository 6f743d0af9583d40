/*
 * Builds a fixed-size, borderless white splash window from four hand-placed labels: two pictures
 * and two centred lines of text. ShowNow centres it on the cached screen size and forces it onto
 * the screen at once.
 */
#include "match/splash_window.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

#include "match/artwork.h"
#include "match/edition.h"
#include "platform/gt_form.h"

namespace sv {

TSplashWindow::TSplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("SplashWindow");
  setFixedSize(392, 272);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  // Pictures are centred on the 392-pixel width: (392 - 300) / 2 = 46 here, and (392 - 70) / 2 =
  // 161 for Image2.
  Image1->setGeometry(46, 14, 300, 100);
  Image1->setPixmap(EditionLogo(QSize(300, 100)));
  Title = new QLabel(edition::kSplashTitle, this);
  Title->setObjectName("Title");
  Title->setAlignment(Qt::AlignCenter);
  QFont f = Title->font();
  f.setBold(true);
  f.setPixelSize(20);
  Title->setFont(f);
  Title->setGeometry(0, 120, 392, 30);
  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");
  Image2->setGeometry(161, 156, 70, 70);
  Image2->setPixmap(SpoolPicture(QSize(70, 70)));
  Credit = new QLabel(edition::kSplashCredit, this);
  Credit->setObjectName("Credit");
  Credit->setAlignment(Qt::AlignCenter);
  Credit->setGeometry(0, 238, 392, 20);
}

void TSplashWindow::ShowNow() {
  const QSize screen = ScreenSize();
  // On a 1440 x 900 screen this gives (524, 314).
  move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
  show();
  // The window is painted now, and pending events are handled, so it appears without waiting for
  // the event loop to run.
  repaint();
  QApplication::processEvents();
}

}  // namespace sv
