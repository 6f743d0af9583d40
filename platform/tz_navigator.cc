#include "platform/tz_navigator.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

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
  QStyle::StandardPixmap icon;
};
constexpr ButtonLook kLooks[4] = {
    {"first", "First", QStyle::SP_MediaSkipBackward},
    {"prior", "Prior", QStyle::SP_MediaSeekBackward},
    {"next", "Next", QStyle::SP_MediaSeekForward},
    {"last", "Last", QStyle::SP_MediaSkipForward},
};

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
    b->setIcon(style()->standardIcon(kLooks[i].icon));
    b->setToolTip(kLooks[i].caption);
    b->setAccessibleName(kLooks[i].caption);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const auto which = static_cast<TNavigateBtn>(i);
    connect(b, &QPushButton::clicked, this, [this, which] { BtnClick(which); });
    row->addWidget(b);
    buttons_[i] = b;
  }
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
  UpdateButtons();
}

void TTzNavigator::UpdateButtons() {
  TTzDataSet* window = link_->DataSet();
  const bool active = window != nullptr && link_->Active();
  const bool at_start = !active || window->Bof();
  const bool at_end = !active || window->Eof();
  buttons_[0]->setEnabled(!at_start);
  buttons_[1]->setEnabled(!at_start);
  buttons_[2]->setEnabled(!at_end);
  buttons_[3]->setEnabled(!at_end);
}

}  // namespace sv
