/*
 * Checks the dialog text and geometry helpers without a display, by feeding them a fixed-width
 * measure so every size can be worked out by hand. Message text is first prepared (line breaks to
 * ';', marker handling) and then split into lines. Button captions are split and reduced to result
 * letters, and kind strings are mapped to icons. ComputeDialogLayout is then checked on the
 * positions of the icon, message, edit box, buttons and window, including clamping to small
 * screens and the frame sizes.
 */
#include "support/dialog_layout.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// A font where every character is 7 pixels wide and a line 13 high.
const TextMeasure kFixed{[](const std::string& s) { return static_cast<int>(s.size()) * 7; },
                         [](const std::string&) { return 13; }};

// Every line-break form (\r\n, \n\r, \n, \r) becomes one ';', and a blank line between breaks
// stays as an empty field. In these cases the mixed-case "CenterText " with its blank is dropped,
// while the upper-case word is kept.
TEST(DialogTextTest, MessagePreparation) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"One;Two", "One;Two"},
      {"a\r\nb\n\rc\nd\re", "a;b;c;d;e"},
      {"a\r\n\r\nb", "a;;b"},
      {"Hello CenterText World CENTERTEXT", "Hello World CENTERTEXT"},
      {"HelloCENTERTEXT", "HelloCENTERTEXT"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareMessage(c.in), c.out) << c.in;
  // MessageLines keeps empty fields, so "a;;b" gives three lines and an empty message still gives
  // one line.
  EXPECT_EQ(MessageLines("a;;b").size(), 3u);
  EXPECT_EQ(MessageLines("").size(), 1u);
}

TEST(DialogTextTest, ButtonListsAndLetters) {
  // Runs of blanks separate the captions. An empty or all-blank list falls back to a single "&OK",
  // and ten names are cut to eight.
  EXPECT_EQ(SplitButtonList("  Cancel   Ok "), (std::vector<std::string>{"Cancel", "Ok"}));
  EXPECT_EQ(SplitButtonList(""), (std::vector<std::string>{"&OK"}));
  EXPECT_EQ(SplitButtonList("   "), (std::vector<std::string>{"&OK"}));
  EXPECT_EQ(SplitButtonList("1 2 3 4 5 6 7 8 9 10").size(), 8u) << "at most eight buttons";
  struct Case {
    const char* caption;
    char letter;
  } cases[] = {{"&OK", 'O'},       {"Cancel", 'C'}, {"ok", 'O'},  {"E&xit", 'X'},
               {"Yes_Use_Existing", 'Y'}, {"No_Add_Another", 'N'}, {"a&", 'A'}, {"", ' '}};
  // The letter follows '&' and is upper-cased. With no '&', or with '&' at the very end as in
  // "a&", the first character is used, and an empty caption gives a blank.
  for (const Case& c : cases) EXPECT_EQ(ButtonLetter(c.caption), c.letter) << c.caption;
  std::vector<std::string> two = {"Cancel", "Ok"};
  // Indexes count from 1. Zero, negative or past-the-end indexes give a blank letter.
  EXPECT_EQ(ResultLetter(two, 1), 'C');
  EXPECT_EQ(ResultLetter(two, 2), 'O');
  EXPECT_EQ(ResultLetter(two, -1), ' ');
  EXPECT_EQ(ResultLetter(two, 3), ' ');
  EXPECT_EQ(WithoutAccelerators("&Yes_&Do"), "Yes_Do");
}

TEST(DialogTextTest, KindLetters) {
  // The kind strings used here, from single letters up to the whole word "information", each
  // choose an icon. An unknown or empty kind gives no icon.
  EXPECT_EQ(IconOfKind("?"), DialogIcon::kQuestion);
  EXPECT_EQ(IconOfKind("!"), DialogIcon::kExclamation);
  EXPECT_EQ(IconOfKind("information"), DialogIcon::kInformation);
  EXPECT_EQ(IconOfKind("h"), DialogIcon::kStop);
  EXPECT_EQ(IconOfKind("A"), DialogIcon::kApplication);
  EXPECT_EQ(IconOfKind("x"), DialogIcon::kNone);
  EXPECT_EQ(IconOfKind(""), DialogIcon::kNone);
}

// Passes the message through PrepareMessage as the dialog code would, so the layout sees the same
// text.
DialogRequest Request(const char* message, DialogIcon icon, std::vector<std::string> buttons) {
  DialogRequest r;
  r.icon = icon;
  r.message = PrepareMessage(message);
  r.buttons = std::move(buttons);
  return r;
}

// Worked numbers: w = 119 and b = 63. The row is 136 (two buttons and one 10-pixel gap), and the
// client width is max(10+32+10+119+10 = 181... i.e. 161, 136) + 20 = 181. The client height is 32
// + 23 + 30 = 85, buttons start at (181−136)/2 = 22 and top 85−23−10 = 52, and the window is
// centred on the default 1440×900 screen at (629, 407).
TEST(DialogLayoutTest, QuestionWithTwoButtons) {
  DialogLayout l = ComputeDialogLayout(
      Request("Delete Thread", DialogIcon::kQuestion, {"Cancel", "Ok"}), kFixed);
  // W = "  Delete Thread  " = 17 chars; B = "WCancel W" = 9 chars.
  const int w = 17 * 7, b = 9 * 7, bh = 13 + 10, row = 2 * (b + 10) - 10;
  // The message starts 52 pixels in: a 10-pixel margin, the 32-pixel icon and a 10-pixel gap.
  EXPECT_EQ(l.message, (Rect{52, 10, w, 13}));
  EXPECT_EQ(l.client_width, std::max(32 + w + 10, row) + 20);
  EXPECT_EQ(l.client_height, std::max(13, 32) + bh + 30);
  EXPECT_EQ(l.icon, (Rect{10, 10, 32, 32}));
  ASSERT_EQ(l.buttons.size(), 2u);
  EXPECT_EQ(l.buttons[0], (Rect{(l.client_width - row) / 2, l.client_height - bh - 10, b, bh}));
  EXPECT_EQ(l.buttons[1].left, l.buttons[0].left + b + 10);
  EXPECT_EQ(l.window, (Rect{(1440 - l.client_width) / 2, (900 - l.client_height) / 2,
                            l.client_width, l.client_height}));
}

TEST(DialogLayoutTest, LinesSetTheLabelHeight) {
  // Three lines make the label 3 × 13 = 39 high. With no icon, the icon rect stays empty.
  DialogLayout l = ComputeDialogLayout(Request("One;Two;Three", DialogIcon::kNone, {"&OK"}), kFixed);
  EXPECT_EQ(l.line_count, 3);
  EXPECT_EQ(l.message.height, 3 * 13);
  EXPECT_EQ(l.icon, Rect{});
  // "Three" is 5 characters, plus two blanks either side gives 9, so the width is 63.
  EXPECT_EQ(l.message.width, 9 * 7) << "widest line with two blanks either side";
}

TEST(DialogLayoutTest, WideMessagesAndCaptionsAndSmallScreens) {
  // 300 characters would be 2100 pixels, far past an 800 × 60 screen. The message width is cut to
  // 800 − 62 = 738, the client is clamped to the screen and the window sits at the left edge.
  DialogRequest r = Request(std::string(300, 'x').c_str(), DialogIcon::kStop, {"&OK"});
  r.screen_width = 800;
  r.screen_height = 60;
  DialogLayout l = ComputeDialogLayout(r, kFixed);
  EXPECT_EQ(l.message.width, 800 - (32 + 20 + 10)) << "cut to the screen less the reserve";
  EXPECT_EQ(l.client_width, 800);
  EXPECT_EQ(l.client_height, 60);
  EXPECT_EQ(l.window.left, 0);

  DialogRequest c = Request("Hi", DialogIcon::kNone, {"&OK"});
  c.caption = std::string(60, 'C');
  DialogLayout lc = ComputeDialogLayout(c, kFixed);
  // A 60-character caption needs 420 + 20 = 440 pixels, wider than "  Hi  " would need. The
  // message is then centred: (440 − 42) / 2 = 199, and never less than 20.
  EXPECT_EQ(lc.client_width, 60 * 7 + 20) << "a long caption widens the window";
  EXPECT_EQ(lc.message.left, std::max(20, (lc.client_width - 6 * 7) / 2));

  DialogRequest f = Request("Hi", DialogIcon::kNone, {"&OK"});
  f.frame_width = 6;
  f.frame_height = 25;
  DialogLayout lf = ComputeDialogLayout(f, kFixed);
  // Frame sizes are added to the client size for the window, and the centring uses the framed
  // height.
  EXPECT_EQ(lf.window.width, lf.client_width + 6);
  EXPECT_EQ(lf.window.top, (900 - (lf.client_height + 25)) / 2);
}

TEST(DialogLayoutTest, InputBox) {
  DialogRequest r = Request("Name", DialogIcon::kQuestion, {"&OK", "&Cancel"});
  r.input_box = true;
  r.input_chars = 20;
  DialogLayout l = ComputeDialogLayout(r, kFixed);
  // The edit box is 20 characters × 7 + 8 = 148 wide and 13 + 8 = 21 high.
  const int e = 20 * 7 + 8, eh = 13 + 8;
  EXPECT_EQ(l.edit.width, e);
  EXPECT_EQ(l.edit.height, eh);
  // The edit sits 10 below the lower of the message bottom (23) and the icon bottom (42), at 52.
  EXPECT_EQ(l.edit.top, std::max(13 + 10, 10 + 32) + 10);
  EXPECT_EQ(l.edit.left, (l.client_width - e) / 2);
  EXPECT_EQ(l.buttons[0].width, 8 * 7) << "WCancelW";
  // The input box adds the edit height and a 10-pixel gap to the height of a dialog without one.
  EXPECT_EQ(l.client_height, std::max(13, 32) + 23 + 30 + eh + 10);
}

}  // namespace
}  // namespace sv
