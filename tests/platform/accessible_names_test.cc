/*
 * Tests that accessible names and tab order follow a window's layout. A window built like the
 * colour-match window gets its control names from the labels beside or above them when a GTForm
 * shows it. OrderTabsByPosition orders the focus chain by where the controls sit rather than by
 * when they were created.
 */
#include "platform/accessible_names.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "platform/gt_form.h"

namespace sv {
namespace {

// A main window in the shape of the colour-match window.
struct MatchLikeWindow : QWidget {
  MatchLikeWindow() {
    resize(600, 300);
    // place reparents, positions and names a widget, then returns it as a QWidget, which is why
    // each use casts it back.
    auto place = [this](QWidget* w, int x, int y, int wd, int h, const char* name) {
      w->setParent(this);
      w->setGeometry(x, y, wd, h);
      w->setObjectName(name);
      return w;
    };
    place(new QLabel("Color Palette"), 10, 10, 100, 20, "Label1");
    palette = static_cast<QComboBox*>(place(new QComboBox, 120, 8, 150, 24, "palette"));
    place(new QLabel("Color Number:"), 10, 50, 100, 20, "Label2");
    number = static_cast<QLineEdit*>(place(new QLineEdit, 120, 48, 80, 24, "colornum"));
    place(new QLabel("Tolerance"), 300, 10, 100, 20, "Label3");
    track = static_cast<QSlider*>(place(new QSlider(Qt::Horizontal), 300, 34, 150, 24, "TrackBar1"));
    calc = static_cast<QPushButton*>(place(new QPushButton("&Perform Color Match"), 10, 100, 160, 30,
                                           "calcbutn"));
    // Created last but placed first: the tab order follows the place.
    place(new QPushButton("Help"), 400, 100, 60, 30, "helpbutn");
    auto* named = static_cast<QLineEdit*>(place(new QLineEdit, 120, 150, 80, 24, "named"));
    // A control that already has an accessible name keeps it.
    named->setAccessibleName("Kept");
  }
  QComboBox* palette;
  QLineEdit* number;
  QSlider* track;
  QPushButton* calc;
};

TEST(AccessibleNamesTest, ControlsAreNamedAsAPersonSeesThem) {
  MatchLikeWindow w;
  GTForm scaler(&w, nullptr, GTForm::kDesigned);  // names the window when shown
  w.show();
  EXPECT_EQ(w.palette->accessibleName(), "Color Palette");
  // The label's trailing colon is dropped, as is the ampersand in the button text.
  EXPECT_EQ(w.number->accessibleName(), "Color Number");
  // The slider takes its name from the label above it, since no label stands to its left.
  EXPECT_EQ(w.track->accessibleName(), "Tolerance") << "the label above it";
  EXPECT_EQ(w.calc->accessibleName(), "Perform Color Match");
  EXPECT_EQ(w.findChild<QLineEdit*>("named")->accessibleName(), "Kept");
}

TEST(AccessibleNamesTest, TabOrderFollowsThePlace) {
  MatchLikeWindow w;
  OrderTabsByPosition(&w);
  std::vector<QString> order;
  QWidget* at = w.palette;
  // Walk six stops of the focus chain from the palette box, skipping widgets without tab focus and
  // the combo box's own children, so only the placed controls are recorded.
  for (int i = 0; i < 6; ++i) {
    order.push_back(at->objectName());
    at = at->nextInFocusChain();
    while (!(at->focusPolicy() & Qt::TabFocus) || at->parentWidget() == w.palette) {
      at = at->nextInFocusChain();
    }
  }
  // The order is by top edge, then by left edge on the same row. The slider at 34 comes before the
  // number box at 48, the two buttons at 100 go left to right, and the box at 150 comes last.
  EXPECT_EQ(order, (std::vector<QString>{"palette", "TrackBar1", "colornum", "calcbutn",
                                         "helpbutn", "named"}));
}

}  // namespace
}  // namespace sv
