// Small builders the program's windows share: named controls placed at their
// design-time rectangles (the form scaler fits them to the screen).
#ifndef SV_MATCH_FORM_PARTS_H_
#define SV_MATCH_FORM_PARTS_H_

#include <QRect>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace sv {

class TTzDbf;
class TTzText;

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QRect at);
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, QRect at);
TTzText* MakeFieldText(QWidget* parent, const char* name, TTzDbf& table, const char* field,
                       QRect at);
// Runs `handler` on each click, inside the guard that shows an engine error
// in a box.
void OnClick(QPushButton* button, std::function<void()> handler);
// A dialog window with the white background of the chip windows.
void PaintWhite(QWidget* window);

}  // namespace sv

#endif  // SV_MATCH_FORM_PARTS_H_
