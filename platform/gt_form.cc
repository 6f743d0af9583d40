/*
 * Fits hand-laid windows to the screen. ScreenSize caches the primary screen's size in a static
 * slot. GTForm becomes a child and event filter of its form. On each Show event it runs Fit and
 * then the show handler. Fit records each widget's designed geometry and explicit font the first
 * time it sees it. It then sets them all from those records, scaled by screen-to-design ratios,
 * places the form, and finally names the controls and orders their tabs.
 */
#include "platform/gt_form.h"

#include "platform/accessible_names.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

namespace sv {
namespace {

std::optional<QSize>& ScreenSizeSlot() {
  static std::optional<QSize> size;
  return size;
}

}  // namespace

QSize ScreenSize() {
  std::optional<QSize>& size = ScreenSizeSlot();
  if (!size) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the design size is used, and every ratio becomes 1.
    size = screen != nullptr ? screen->size() : GTForm::kDesignSize;
  }
  return *size;
}

void SetScreenSize(QSize size) { ScreenSizeSlot() = size; }

GTForm::GTForm(QWidget* form, std::function<void()> on_show, Position position, Border border)
    : QObject(form), form_(form), on_show_(std::move(on_show)), position_(position) {
  setObjectName("GTForm1");
  if (border == kNoBorderIcons) {
    // The title bar stays, but the close and minimise/maximise buttons are dropped.
    form_->setWindowFlags(form_->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    form_->setWindowFlag(Qt::WindowCloseButtonHint, false);
    form_->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  } else if (border == kNoTitleBar) {
    form_->setWindowFlags(form_->windowFlags() | Qt::FramelessWindowHint);
  }
  form_->installEventFilter(this);
}

double GTForm::RatioX() const {
  // A 1920 x 1080 screen gives 1920 / 1440 = 1.333 here and 1080 / 900 = 1.2 for RatioY.
  return static_cast<double>(ScreenSize().width()) / kDesignSize.width();
}

double GTForm::RatioY() const {
  return static_cast<double>(ScreenSize().height()) / kDesignSize.height();
}

QRect GTForm::Scaled(const QRect& d) const {
  const double rx = RatioX(), ry = RatioY();
  auto sx = [rx](int v) { return static_cast<int>(std::lround(v * rx)); };
  auto sy = [ry](int v) { return static_cast<int>(std::lround(v * ry)); };
  // On 1920 x 1080, the design rectangle (100, 50, 300, 20) becomes (133, 60, 400, 24). A zero
  // width or height is kept at 1 pixel.
  return QRect(sx(d.x()), sy(d.y()), std::max(1, sx(d.width())), std::max(1, sy(d.height())));
}

void GTForm::Remember(QWidget* w) {
  // The first recorded values are kept, so later fits never start from already scaled geometry.
  if (designed_.contains(w)) return;
  Designed d;
  d.geometry = w->geometry();
  // Only the form and widgets with a font of their own are recorded. Others inherit the form's
  // scaled font, and scaling them again would compound the ratio.
  if (w == form_ || w->testAttribute(Qt::WA_SetFont)) {
    QFont f = w->font();
    d.font_in_pixels = f.pixelSize() > 0;
    d.font_size = d.font_in_pixels ? f.pixelSize() : f.pointSizeF();
  }
  designed_.insert(w, d);
}

void GTForm::Fit() {
  const QSize screen = ScreenSize();
  // Geometry and fonts are always set from the designed values, so showing a
  // window again does not scale it twice.
  Remember(form_);
  for (QWidget* child : form_->findChildren<QWidget*>()) Remember(child);
  // The smaller ratio keeps text inside controls that shrink less in the other direction. At 1.2,
  // a 9-point font becomes 10.8 points and a 13-pixel font becomes 16 pixels.
  const double font_ratio = std::min(RatioX(), RatioY());
  for (auto it = designed_.begin(); it != designed_.end(); ++it) {
    QWidget* w = it.key();
    const Designed& d = it.value();
    if (d.font_size > 0) {
      QFont f = w->font();
      if (d.font_in_pixels) {
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(d.font_size * font_ratio))));
      } else {
        f.setPointSizeF(std::max(1.0, d.font_size * font_ratio));
      }
      w->setFont(f);
    }
    if (w == form_) continue;
    // Widgets in a layout are placed by it.
    QWidget* parent = w->parentWidget();
    // A widget managed by its parent's layout is not moved.
    if (parent != nullptr && parent->layout() != nullptr &&
        parent->layout()->indexOf(w) >= 0) {
      continue;
    }
    w->setGeometry(Scaled(d.geometry));
  }
  QRect g = Scaled(designed_.value(form_).geometry);
  // A design larger than 1440 x 900 could scale past the screen, so the form is capped at the
  // screen's size.
  g.setWidth(std::min(g.width(), screen.width()));
  g.setHeight(std::min(g.height(), screen.height()));
  // A form with a layout keeps the size its layout gives it.
  if (form_->layout() == nullptr) form_->resize(g.size());
  if (position_ == kScreenCenter) {
    // The form is centred from its actual size, which may differ from the scaled one.
    form_->move((screen.width() - form_->width()) / 2, (screen.height() - form_->height()) / 2);
  } else {
    form_->move(g.topLeft());
  }
  NameControls(form_);
  // Tab walks the controls as they are read: by line, then left to right.
  OrderTabsByPosition(form_);
}

bool GTForm::eventFilter(QObject* watched, QEvent* event) {
  // A Show event that arrives while Fit or the show handler runs is passed on without a second
  // fit.
  if (watched == form_ && event->type() == QEvent::Show && !showing_) {
    showing_ = true;
    Fit();
    if (on_show_) on_show_();
    showing_ = false;
  }
  // The event is never consumed, so the form still receives its Show.
  return QObject::eventFilter(watched, event);
}

}  // namespace sv
