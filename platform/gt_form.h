// The form scaler. Every window is designed for a 1440 x 900 screen: when it
// is shown, its geometry and fonts are fitted to the actual screen by the
// ratio of the sizes, it is centred when asked, and then the window's show
// handler runs, every time the window is shown.
//
//   fm_compare = new Tfm_compare;  // a QDialog laid out in design pixels
//   scaler_ = new GTForm(this, [this] { FormShow(); }, GTForm::kScreenCenter);
#ifndef SV_PLATFORM_GT_FORM_H_
#define SV_PLATFORM_GT_FORM_H_

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace sv {

class GTForm : public QObject {
  Q_OBJECT

 public:
  enum Position { kDesigned, kScreenCenter };
  enum Border { kNormalBorder, kNoBorderIcons, kNoTitleBar };

  static constexpr QSize kDesignSize{1440, 900};

  // The scaler is a child of the form and lives as long as it.
  GTForm(QWidget* form, std::function<void()> on_show, Position position = kScreenCenter,
         Border border = kNormalBorder);

  // Width and height ratios of the screen to the design size.
  double RatioX() const;
  double RatioY() const;
  // Fits the form now (also done before every show).
  void Fit();

  // The rectangle a design-time rectangle gets on this screen.
  QRect Scaled(const QRect& designed) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Designed {
    QRect geometry;
    qreal font_size = 0;  // pixel or point size set on the widget, 0 when inherited
    bool font_in_pixels = false;
  };
  void Remember(QWidget* w);

  QWidget* form_;
  std::function<void()> on_show_;
  Position position_;
  QHash<QWidget*, Designed> designed_;
  bool showing_ = false;
};

// The size of the primary screen, taken once when first asked (the program
// asks at start-up); tests may set it.
QSize ScreenSize();
void SetScreenSize(QSize size);

}  // namespace sv

#endif  // SV_PLATFORM_GT_FORM_H_
