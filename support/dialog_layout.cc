/*
 * Turns a dialog request into text and geometry with no window system. It picks the icon from a
 * kind string, turns line breaks into ';', splits button captions, maps a result number to a
 * letter and computes every rectangle from caller-supplied text measurements. A button's place in
 * the caption list is its result number, counted from 1.
 */
#include "support/dialog_layout.h"

#include <algorithm>

#include "support/text.h"

namespace sv {

DialogIcon IconOfKind(std::string_view kind) {
  // Handling the empty kind first keeps kind[0] in range.
  if (kind.empty()) return DialogIcon::kNone;
  switch (kind[0]) {
    case '!':
      return DialogIcon::kExclamation;
    case '?':
      return DialogIcon::kQuestion;
    case 'I':
    case 'i':
      return DialogIcon::kInformation;
    case 'H':
    case 'h':
      return DialogIcon::kStop;
    case 'A':
    case 'a':
      return DialogIcon::kApplication;
    default:
      return DialogIcon::kNone;
  }
}

std::string PrepareMessage(std::string_view message) {
  std::string text(message);
  static constexpr std::string_view kCentre = " CENTERTEXT";
  std::string upper = UpperText(text);
  // The search runs on an upper-cased copy so any letter case matches, and the position it finds
  // is erased from the original text.
  size_t at = upper.find(kCentre);
  if (at != std::string::npos) text.erase(at, kCentre.size());
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // For example, "a\r\nb" gives "a;b", but "a\n\nb" gives "a;;b", because two equal break
    // characters are never merged.
    if (c == '\r' || c == '\n') {
      // CR LF and LF CR are one break each.
      if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') &&
          text[i + 1] != c) {
        ++i;
      }
      out += ';';
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> MessageLines(std::string_view prepared) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t semi = prepared.find(';', start);
    // When there is no further ';', semi is npos, so substr takes the rest. This means "" gives
    // one empty line and "a;b;" gives "a", "b" and "".
    lines.emplace_back(prepared.substr(start, semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return lines;
}

std::vector<std::string> SplitButtonList(std::string_view buttons) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < buttons.size()) {
    while (i < buttons.size() && buttons[i] == ' ') ++i;
    size_t start = i;
    while (i < buttons.size() && buttons[i] != ' ') ++i;
    // Captions past kMaxButtons are dropped, but scanning still runs to the end of the list.
    if (i > start && out.size() < static_cast<size_t>(kMaxButtons)) {
      out.emplace_back(buttons.substr(start, i - start));
    }
  }
  if (out.empty()) out.emplace_back("&OK");
  return out;
}

std::string WithoutAccelerators(std::string_view caption) {
  std::string out;
  for (char c : caption) {
    if (c != '&') out += c;
  }
  return out;
}

char ButtonLetter(std::string_view caption) {
  std::string upper = UpperText(caption);
  if (upper.empty()) return ' ';
  size_t amp = upper.find('&');
  // "E&xit" answers 'X'. A trailing '&' falls back to the first character.
  if (amp != std::string::npos && amp + 1 < upper.size()) return upper[amp + 1];
  return upper[0];
}

char ResultLetter(const std::vector<std::string>& captions, int k) {
  if (k < 1 || k > static_cast<int>(captions.size())) return ' ';
  return ButtonLetter(captions[static_cast<size_t>(k - 1)]);
}

DialogLayout ComputeDialogLayout(const DialogRequest& r, const TextMeasure& m) {
  DialogLayout out;
  const int icon = r.icon == DialogIcon::kNone ? 0 : 32;
  const int sw = r.screen_width, sh = r.screen_height;

  // 1. Message lines.
  std::vector<std::string> lines = MessageLines(r.message);
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, m.width("  " + line + "  "));
  // With an icon this reserves 32+20+10 = 62 pixels, otherwise 20, so on a 1440-pixel screen a
  // message with an icon is at most 1378 wide.
  int reserve = std::min(icon > 0 ? icon + 20 + 10 : 20, sw);
  const int w = std::min(widest, sw - reserve);
  out.line_count = static_cast<int>(lines.size());
  out.line_height = m.height("Wg");
  const int h = out.line_count * out.line_height;

  // 2. Caption.
  const int c = m.width(r.caption);

  // 3. Buttons.
  int b = 0;
  int bh = 0;
  if (r.input_box) {
    // An input box always has OK and Cancel, so one fixed sample sizes its buttons.
    b = m.width("WCancelW");
    bh = m.height("O") + 10;
  } else {
    for (const std::string& caption : r.buttons) {
      // Appended rather than "W" + ...: g++ 12 warns falsely on that form.
      std::string text = "W";
      text += WithoutAccelerators(caption);
      text += " W";
      b = std::max(b, m.width(text));
    }
    bh = m.height(r.button_list + "Wg") + 10;
  }
  const int n = static_cast<int>(r.buttons.size());
  // The row is all button widths with a 10-pixel gap between neighbours, so two buttons of 80 give
  // 170.
  const int row = n * (b + 10) - 10;

  // 4. Input box.
  int e = 0, eh = 0;
  if (r.input_box) {
    e = m.width(std::string(static_cast<size_t>(r.input_chars), 'W')) + 8;
    eh = m.height("Wg") + 8;
  }

  // 5. Client width. The outer width is the client width plus the frame.
  int cw = icon > 0 ? std::max(icon + w + 10, c) : std::max(w, c);
  cw = std::max(cw, e);
  // The row is compared with the content width plus the frame, and 20 is added for margins. The
  // next step shrinks the client area so the outer window fits the screen.
  cw = std::max(cw + r.frame_width, row) + 20;
  if (cw + r.frame_width > sw) cw = sw - r.frame_width;

  // 6. Client height.
  int ch = std::max(h, icon) + bh + 30;
  if (r.input_box) ch += eh + 10;
  if (ch + r.frame_height > sh) ch = sh - r.frame_height;
  out.client_width = cw;
  out.client_height = ch;

  // 7. Centred on the screen.
  const int ow = cw + r.frame_width, oh = ch + r.frame_height;
  out.window = {(sw - ow) / 2, (sh - oh) / 2, ow, oh};

  // 8, 9. Message label and icon.
  out.message = {std::max(icon + 20, (cw - w) / 2), 10, w, h};
  if (icon > 0) out.icon = {10, 10, 32, 32};

  // 10. Buttons.
  const int top = ch - bh - 10;
  int left = (cw - row) / 2;
  for (int k = 0; k < n; ++k) {
    out.buttons.push_back({left, top, b, bh});
    left += b + 10;
  }

  // 11. Input box.
  if (r.input_box) {
    int ew = std::min(e, cw);
    // The box goes below whichever is lower, the message or the icon.
    int etop = h + 10;
    if (icon > 0) etop = std::max(etop, 10 + icon);
    out.edit = {(cw - ew) / 2, etop + 10, ew, eh};
  }
  return out;
}

}  // namespace sv
