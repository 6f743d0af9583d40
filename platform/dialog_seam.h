// Answers for the program's dialogs in tests, as KeePassXC's
// MessageBox::setNextAnswer does: each queued answer presses a button of the
// next dialog shown. The message dialog builds and shows its real modal window
// and the button is pressed inside it; the engine's boxes and the error box
// of a Qt callback are only recorded. Once a test has used the seam, every
// dialog shown is recorded.
#ifndef SV_PLATFORM_DIALOG_SEAM_H_
#define SV_PLATFORM_DIALOG_SEAM_H_

#include <optional>
#include <string>
#include <vector>

namespace sv {

struct ShownDialog {
  std::string caption, kind, message, buttons;
};

class MessageDialogTestSeam {
 public:
  // Escape as an answer: the window is closed by its close command.
  static constexpr char kClose = '\x1b';

  // One answer per letter: the next dialogs press the button of that letter.
  static void SetNextAnswers(const std::string& letters);
  // The next input box gets `typed` typed into its edit box, then `letter`.
  static void SetNextInput(const std::string& typed, char letter = 'O');
  // Drops queued answers and the record, and starts recording.
  static void Reset();
  static int PendingAnswers();
  static const std::vector<ShownDialog>& Shown();

  struct Answer {
    char letter = 0;
    std::optional<std::string> typed;
  };
  // Used by the dialogs.
  static std::optional<Answer> TakeAnswer();
  static void Record(ShownDialog shown);
};

}  // namespace sv

#endif  // SV_PLATFORM_DIALOG_SEAM_H_
