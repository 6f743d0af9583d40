/*
 * Checks that GTForm scales a window drawn in design pixels for a 1440 x 900 screen to whatever
 * screen size SetScreenSize sets. Widget geometry, font pixel sizes and the window size all scale,
 * and the window is centred on the screen. Each show runs the handler again and scales again from
 * the design sizes, not from the previous fit, and the close button is removed.
 */
#include "platform/gt_form.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace sv {
namespace {

// A window laid out in design pixels for a 1440 x 900 screen.
class DesignedWindow : public QDialog {
 public:
  DesignedWindow() {
    resize(720, 450);
    auto* label = new QLabel("Color Number", this);
    label->setObjectName("Label1");
    label->setGeometry(100, 50, 200, 20);
    QFont f = label->font();
    f.setPixelSize(20);
    label->setFont(f);
    auto* button = new QPushButton("OK", this);
    button->setObjectName("okbutn");
    button->setGeometry(400, 300, 144, 36);
    // The handler counts shows, so a second show must run it a second time.
    scaler = new GTForm(this, [this] { ++shows; }, GTForm::kScreenCenter, GTForm::kNoBorderIcons);
  }
  GTForm* scaler;
  int shows = 0;
};

TEST(FormScalerTest, FitsSmallAndLargeScreensAndRunsTheShowHandlerEveryTime) {
  // On 1024 x 768 the factors are 1024/1440 ≈ 0.711 across and 768/900 ≈ 0.853 down. The button
  // becomes 400·0.711 = 284, 300·0.853 = 256, 144·0.711 = 102 and 36·0.853 = 31, and the 20-pixel
  // font becomes 14.
  struct Case {
    QSize screen;
    QRect button;
    int label_font;
    QSize window;
  } cases[] = {
      {{1440, 900}, {400, 300, 144, 36}, 20, {720, 450}},
      {{1024, 768}, {284, 256, 102, 31}, 14, {512, 384}},
      {{2880, 1800}, {800, 600, 288, 72}, 40, {1440, 900}},
  };
  for (const Case& c : cases) {
    SetScreenSize(c.screen);
    DesignedWindow w;
    // Two rounds: if the second show rescaled the first fit, the sizes would shrink or grow twice.
    for (int round = 1; round <= 2; ++round) {
      w.show();
      EXPECT_EQ(w.shows, round);
      EXPECT_EQ(w.findChild<QPushButton*>("okbutn")->geometry(), c.button) << c.screen.width();
      EXPECT_EQ(w.findChild<QLabel*>("Label1")->font().pixelSize(), c.label_font);
      EXPECT_EQ(w.size(), c.window) << "scaled from the design, not from the last fit";
      // Centred: on 1024 x 768 the 512 x 384 window sits at ((1024 - 512)/2, (768 - 384)/2) =
      // (256, 192).
      EXPECT_EQ(w.pos(), QPoint((c.screen.width() - w.width()) / 2,
                                (c.screen.height() - w.height()) / 2));
      w.hide();
    }
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  }
  // Restores the design screen so that later tests start unscaled.
  SetScreenSize(QSize(1440, 900));
}

}  // namespace
}  // namespace sv
