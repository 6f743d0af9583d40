// The engine's halt box ("Program halted.", stop icon; the engine then ends
// the process with the error code) and the table component's warnings box (a
// plain message box that never stops the program). The program installs
// them once its QApplication exists; command-line tools keep standard error.
#ifndef SV_PLATFORM_ENGINE_BOXES_H_
#define SV_PLATFORM_ENGINE_BOXES_H_

#include <string>

class QWidget;

namespace sv {

void InstallEngineBoxes();

void ShowHaltBox(const std::string& caption, const std::string& text);
void ShowWarningBox(const std::string& text);
// An exception caught at a Qt callback: its text in a box with a stop icon.
void ShowErrorBox(const std::string& text);
// A question with OK and Cancel (the grid's delete confirmation); true for OK.
bool ConfirmBox(const std::string& text);

}  // namespace sv

#endif  // SV_PLATFORM_ENGINE_BOXES_H_
