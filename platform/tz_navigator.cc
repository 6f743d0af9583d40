/*
 * Four buttons move the table's current record to the first, prior, next or last record, and their
 * enabled state follows the table's position. A data link calls UpdateButtons on activation, data
 * and scroll events. BtnClick runs the move and the OnClick handler inside the guard, then updates
 * the buttons again. The pictures are drawn at run time at 16 and 32 pixels in the button text
 * colour.
 */
#include "platform/tz_navigator.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>

#include "engine/data_source.h"
#include "platform/qt_guard.h"

namespace sv {

class TTzNavigatorLink : public TTzDataLink {
 public:
  explicit TTzNavigatorLink(TTzNavigator* nav) : nav_(nav) {}
  void ActiveChanged() override { nav_->UpdateButtons(); }
  void DataSetChanged() override { nav_->UpdateButtons(); }
  void DataSetScrolled(int) override { nav_->UpdateButtons(); }

 private:
  TTzNavigator* nav_;
};

namespace {

struct ButtonLook {
  const char* name;
  const char* caption;
};
// Order must match TNavigateBtn, since button i is cast to that enum.
constexpr ButtonLook kLooks[4] = {
    {"first", "First"},
    {"prior", "Prior"},
    {"next", "Next"},
    {"last", "Last"},
};

// The buttons' pictures, drawn here: the style's media icons are looked up
// in the desktop's icon themes, which cost every program start milliseconds.
// A bar and a triangle on a 16-unit grid; Qt greys them when disabled.
QIcon NavigatorIcon(int which, const QColor& colour) {
  // which follows the button order. First: tip 6, base 12, bar at x 3 to 5. Next: tip 11, base 5,
  // no bar. Last: tip 10, base 4, bar at x 11 to 13.
  QIcon icon;
  for (int side : {16, 32}) {
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Coordinates stay on the 16-unit grid while filling the 32-pixel picture.
    p.scale(side / 16.0, side / 16.0);
    const bool backward = which < 2;
    const bool to_end = which == 0 || which == 3;
    // The triangle points the way the button moves; an end button has a bar
    // beyond its tip.
    const double tip = backward ? (to_end ? 6 : 5) : (to_end ? 10 : 11);
    const double base = backward ? tip + 6 : tip - 6;
    p.drawPolygon(QPolygonF({QPointF(base, 3), QPointF(base, 13), QPointF(tip, 8)}));
    if (to_end) p.drawRect(QRectF(backward ? 3 : 11, 3, 2, 10));
    p.end();
    icon.addPixmap(picture);
  }
  return icon;
}

}  // namespace

TTzNavigator::TTzNavigator(QWidget* parent)
    : QWidget(parent), link_(std::make_unique<TTzNavigatorLink>(this)) {
  setObjectName("TzNavigator");
  setAccessibleName("Navigator");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (int i = 0; i < 4; ++i) {
    auto* b = new QPushButton(this);
    b->setObjectName(kLooks[i].name);
    b->setIcon(NavigatorIcon(i, palette().color(QPalette::ButtonText)));
    b->setToolTip(kLooks[i].caption);
    b->setAccessibleName(kLooks[i].caption);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const auto which = static_cast<TNavigateBtn>(i);
    connect(b, &QPushButton::clicked, this, [this, which] { BtnClick(which); });
    row->addWidget(b);
    buttons_[i] = b;
  }
  // With no source yet, all four buttons start disabled.
  UpdateButtons();
}

TTzNavigator::~TTzNavigator() = default;

void TTzNavigator::SetDataSource(TTzDataSource* source) {
  link_->SetDataSource(source);
  UpdateButtons();
}

TTzDataSource* TTzNavigator::DataSource() const { return link_->DataSource(); }

QPushButton* TTzNavigator::Button(TNavigateBtn button) const {
  return buttons_[static_cast<int>(button)];
}

void TTzNavigator::BtnClick(TNavigateBtn button) {
  TTzDataSet* window = link_->DataSet();
  // Clicks do nothing without an active table.
  if (window == nullptr || !link_->Active()) return;
  Guarded([&] {
    switch (button) {
      case nbFirst:
        window->First();
        break;
      case nbPrior:
        window->Prior();
        break;
      case nbNext:
        window->Next();
        break;
      case nbLast:
        window->Last();
        break;
    }
    if (OnClick) OnClick(this, button);
  });
  // Runs even when the move failed, so the buttons show where the cursor ended.
  UpdateButtons();
}

void TTzNavigator::UpdateButtons() {
  TTzDataSet* window = link_->DataSet();
  const bool active = window != nullptr && link_->Active();
  // An inactive table counts as both at start and at end, disabling every button.
  const bool at_start = !active || window->Bof();
  const bool at_end = !active || window->Eof();
  buttons_[0]->setEnabled(!at_start);
  buttons_[1]->setEnabled(!at_start);
  buttons_[2]->setEnabled(!at_end);
  buttons_[3]->setEnabled(!at_end);
}

}  // namespace sv
