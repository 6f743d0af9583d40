// The arithmetic of the message and input dialog, free of any window system:
// the prepared message, the button list, the result letters and the place of
// every part of the window, from a way to measure text in the dialog font.
#ifndef SV_SUPPORT_DIALOG_LAYOUT_H_
#define SV_SUPPORT_DIALOG_LAYOUT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

enum class DialogIcon { kNone, kExclamation, kQuestion, kInformation, kStop, kApplication };

// The icon of a kind text: only its first character counts, in either case.
DialogIcon IconOfKind(std::string_view kind);

// The message with " CENTERTEXT" removed where it first occurs (any case) and
// every line break (CR LF, LF CR, LF, CR) turned into ';'.
std::string PrepareMessage(std::string_view message);
// The prepared message's lines (split at ';').
std::vector<std::string> MessageLines(std::string_view prepared);

// The button captions of a list: blank-separated, runs of blanks count as
// one; an empty or all-blank list gives "&OK". At most kMaxButtons are kept.
constexpr int kMaxButtons = 8;
std::vector<std::string> SplitButtonList(std::string_view buttons);
// A caption as shown and measured: every '&' left out.
std::string WithoutAccelerators(std::string_view caption);
// The letter a caption answers: upper-cased, the character after its first
// '&', or its first character without one.
char ButtonLetter(std::string_view caption);
// The letter of result number k (1-based) over the captions; a number
// outside the list gives ' '.
char ResultLetter(const std::vector<std::string>& captions, int k);

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct TextMeasure {
  std::function<int(const std::string&)> width;   // of one line of text
  std::function<int(const std::string&)> height;  // of one line of text
};

struct DialogRequest {
  std::string caption;          // after TrimLeftText
  DialogIcon icon = DialogIcon::kNone;
  std::string message;          // prepared (see PrepareMessage)
  std::vector<std::string> buttons;
  std::string button_list;      // as passed, for the height of the button text
  bool input_box = false;
  int input_chars = 0;          // characters of the input text (input box only)
  int screen_width = 1440, screen_height = 900;
  // Outer size less client size (frame and title bar).
  int frame_width = 0, frame_height = 0;
};

struct DialogLayout {
  int client_width = 0, client_height = 0;
  Rect window;     // outer rectangle on the screen
  Rect icon;       // empty without an icon
  Rect message;
  std::vector<Rect> buttons;
  Rect edit;       // input box only
  int line_height = 0;
  int line_count = 0;
};

DialogLayout ComputeDialogLayout(const DialogRequest& request, const TextMeasure& measure);

}  // namespace sv

#endif  // SV_SUPPORT_DIALOG_LAYOUT_H_
