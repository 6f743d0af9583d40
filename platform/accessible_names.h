// Accessible names for screen readers and desktop automation, found as a
// person finds a control: a button by its caption, an edit box, drop-down
// list, track bar or spin box by the label beside it (its buddy, else the
// nearest label to its left on the same line, else the one just above it).
// Names already set are kept. The form scaler names every window it fits.
#ifndef SV_PLATFORM_ACCESSIBLE_NAMES_H_
#define SV_PLATFORM_ACCESSIBLE_NAMES_H_

#include <QString>

class QWidget;

namespace sv {

void NameControls(QWidget* window);

// The caption as read aloud: without '&' accelerators and a trailing colon.
QString SpokenCaption(const QString& caption);

// Tab order by place on the window: top to bottom, then left to right, for
// windows laid out by hand.
void OrderTabsByPosition(QWidget* window);

}  // namespace sv

#endif  // SV_PLATFORM_ACCESSIBLE_NAMES_H_
