/*
 * Gives a window's controls accessible names and a tab order that follows their places on the
 * window. NameControls walks every child widget that has no name yet. A button takes its caption,
 * or else its tooltip. An edit box, drop-down list, slider or spin box takes the text of the label
 * LabelBeside picks for it. Positions are mapped into the window's own coordinates, so a label and
 * a control in different containers can be compared. OrderTabsByPosition sorts the window's
 * focusable controls by those coordinates and chains them.
 */
#include "platform/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <vector>

namespace sv {
namespace {

QRect InWindow(QWidget* w, QWidget* window) {
  return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// A buddy label always wins. Otherwise every label with text is scored, and the lowest score is
// kept. A label to the left scores its gap in pixels, which can be as low as -2 when the two
// touch. A label above scores 1000 plus its gap of at most 30. A label to the left that is 12
// pixels away therefore beats one above that is 5 pixels away (12 against 1005). The result is
// null when no label qualifies, because INT_MAX is never below best_distance.
QLabel* LabelBeside(QWidget* control, QWidget* window, const std::vector<QLabel*>& labels) {
  for (QLabel* l : labels) {
    if (l->buddy() == control) return l;
  }
  const QRect c = InWindow(control, window);
  QLabel* best = nullptr;
  int best_distance = INT_MAX;
  for (QLabel* l : labels) {
    if (l->text().isEmpty()) continue;
    const QRect r = InWindow(l, window);
    int distance = INT_MAX;
    // To the left means the label's vertical centre lies within the control's top and bottom.
    if (r.right() <= c.left() + 2 && r.center().y() >= c.top() && r.center().y() <= c.bottom()) {
      distance = c.left() - r.right();  // on the same line, to the left
    } else if (r.bottom() <= c.top() + 2 && c.top() - r.bottom() <= 30 &&
               r.left() < c.right() && r.right() > c.left()) {
      distance = 1000 + c.top() - r.bottom();  // just above: only when none to the left
    }
    if (distance < best_distance) {
      best_distance = distance;
      best = l;
    }
  }
  return best;
}

}  // namespace

// "&Name :" becomes "Name :", then "Name " once the colon is cut, and "Name" after the final trim.
QString SpokenCaption(const QString& caption) {
  QString out = caption;
  out.remove(QLatin1Char('&'));
  out = out.trimmed();
  if (out.endsWith(QLatin1Char(':'))) out.chop(1);
  return out.trimmed();
}

void NameControls(QWidget* window) {
  const QList<QLabel*> all_labels = window->findChildren<QLabel*>();
  // The labels are collected once and then reused for every control.
  std::vector<QLabel*> labels(all_labels.begin(), all_labels.end());
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->accessibleName().isEmpty()) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      QString name = SpokenCaption(b->text());
      if (name.isEmpty()) name = SpokenCaption(b->toolTip());
      if (!name.isEmpty()) b->setAccessibleName(name);
      // A button without caption or tooltip stays unnamed and never falls through to the label
      // search.
      continue;
    }
    const bool named_by_label = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                qobject_cast<QAbstractSlider*>(w) ||
                                qobject_cast<QAbstractSpinBox*>(w);
    // The edit box inside a drop-down list or spin box is named by its owner.
    if (!named_by_label || qobject_cast<QComboBox*>(w->parentWidget()) ||
        qobject_cast<QAbstractSpinBox*>(w->parentWidget())) {
      continue;
    }
    if (QLabel* l = LabelBeside(w, window, labels)) w->setAccessibleName(SpokenCaption(l->text()));
  }
}

void OrderTabsByPosition(QWidget* window) {
  std::vector<QWidget*> focusable;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Child dialogs are windows of their own, with their own order.
    if (w->window() != window) continue;
    // Controls that Tab cannot reach, or that are disabled within this window, are left out. The
    // edit box inside a drop-down list or spin box is left out too, because its owner takes the
    // focus.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabledTo(window) &&
        !qobject_cast<QComboBox*>(w->parentWidget()) &&
        !qobject_cast<QAbstractSpinBox*>(w->parentWidget())) {
      focusable.push_back(w);
    }
  }
  // With the 4-pixel tolerance, a control at (200, 100) and one at (50, 103) share a line, so the
  // one at x 50 comes first. The stable sort keeps the findChildren order for equal places.
  std::stable_sort(focusable.begin(), focusable.end(), [window](QWidget* a, QWidget* b) {
    QPoint pa = a->mapTo(window, QPoint(0, 0)), pb = b->mapTo(window, QPoint(0, 0));
    // Controls whose tops are within a few pixels share a line.
    if (std::abs(pa.y() - pb.y()) > 4) return pa.y() < pb.y();
    return pa.x() < pb.x();
  });
  // Each control is chained to the next; the last one's successor is not set here.
  for (size_t i = 1; i < focusable.size(); ++i) QWidget::setTabOrder(focusable[i - 1], focusable[i]);
}

}  // namespace sv
