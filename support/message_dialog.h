// The message dialog and the input box that every question and notice of the
// program goes through. Texts are Windows-1252 bytes.
//
//   if (MessageDialog("", "?", "Delete Thread", "Cancel Ok") == 'O') ...
//
// Tests answer the next dialogs as a person would through
// MessageDialogTestSeam (platform/dialog_seam.h): the real modal window is
// built and shown, and the queued button is pressed inside its event loop.
#ifndef SV_SUPPORT_MESSAGE_DIALOG_H_
#define SV_SUPPORT_MESSAGE_DIALOG_H_

#include <string>

#include "platform/dialog_seam.h"
#include "support/dialog_layout.h"

class QFont;

namespace sv {

// Answers the letter of the pressed button; ' ' when no button was pressed.
// Closing the window by its close command (Escape) counts as the second
// button; a window with one button answers ' ' then.
char MessageDialog(const std::string& caption, const std::string& kind,
                   const std::string& message, const std::string& buttons);

// True and `text` set to the typed text when OK was pressed; otherwise false
// and `text` as it was (20 blanks when it came in empty).
bool InputDialog(const std::string& caption, const std::string& kind, const std::string& prompt,
                 std::string& text);

// The dialog font ("System", bold, 11 pixels: the nearest bold sans face).
QFont DialogFont();

}  // namespace sv

#endif  // SV_SUPPORT_MESSAGE_DIALOG_H_
