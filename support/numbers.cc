/*
 * Converts between numbers and the program's number texts in both directions, following the
 * decimal separator setting. FixedPointText does the rounding and digit layout, and
 * FloatToTextWidth adds the padding, the 30-character limit and the decimal mark on top of it. For
 * reading, TextToFloat and TextToLong first pass the text through CleanNumberText, while
 * TextToSmallInt does its own narrower clean-up. Both integer readers finish in
 * ReadLeadingInteger, which clamps the result to the type's range.
 */
#include "support/numbers.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "support/locale.h"
#include "support/text.h"

namespace sv {
namespace {

// Cap on both width and decimals; FloatToTextWidth sizes its digit buffer for this many decimals.
constexpr int kMaxWidth = 255;
constexpr size_t kMaxFloatText = 30;
constexpr int kSignificantDigits = 18;

// Any separator other than '.' counts as the comma setting, where ',' marks decimals and '.' marks
// thousands.
bool CommaDecimals() { return DecimalSeparator() != '.'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void EraseAll(std::string& text, char c) { std::erase(text, c); }


// Reads "-?digits" at the front of `text`, saturating at the given bounds.
// A '-' later in the text ends the number.
template <typename Int>
Int ReadLeadingInteger(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  constexpr int64_t kMax = std::numeric_limits<Int>::max();
  constexpr int64_t kMin = std::numeric_limits<Int>::min();
  int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // Digits stop being added once value passes kMax + 1, which keeps it inside int64 while still
    // beyond either bound. kMax + 1 equals -kMin, so "-32768" read as int16 lands exactly on
    // -32768. "40000" gives 32767, and "-40000" gives -32768. An empty text or a lone '-' gives 0.
    if (value <= kMax + 1) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value > kMax) return static_cast<Int>(kMax);
  if (value < kMin) return static_cast<Int>(kMin);
  return static_cast<Int>(value);
}

}  // namespace

size_t FixedPointText(double value, int decimals, char* out) {
  if (decimals < 0) decimals = 0;
  // The 18 significant digits, s[0] worth 10^exponent.
  char sci[64];
  // Scientific form with precision 17 gives the 18 significant digits as d.ddd followed by e and
  // the exponent; the loop keeps the digits and drops the point.
  const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific,
                               kSignificantDigits - 1);
  char s[kSignificantDigits];
  int n = 0;
  const char* p = sci;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (IsDigit(*p) && n < kSignificantDigits) s[n++] = *p;
  }
  int exponent = 0;
  // A '+' after the 'e' is skipped, since from_chars accepts only a leading '-'.
  if (p < r.ptr) std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
  // digit_at answers the digit worth 10^place; places beyond the 18 kept digits read as '0'.
  auto digit_at = [&](int place) {
    const int i = exponent - place;
    return i >= 0 && i < n ? s[i] : '0';
  };
  // Places from the highest whole digit down to the last decimal, one spare
  // digit in front for the carry. They sit two bytes in, so that the text
  // built below (sign, point) never overtakes them.
  const int high = std::max(exponent, 0);
  const int low = -decimals;
  char* digits = out + 2;
  int count = 0;
  digits[count++] = '0';
  for (int place = high; place >= low; --place) digits[count++] = digit_at(place);
  // With 0.125 and two decimals, the digits are 1, 2, 5 and the exponent is -1, so the places give
  // "0012". The next digit is '5', which bumps the last place and makes "0013". With 0.5 and no
  // decimals, the places give "00" and rounding makes "01".
  if (digit_at(low - 1) >= '5') {
    for (int i = count - 1; i >= 0; --i) {
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
    }
  }
  // whole counts the spare carry digit too. Leading zeros are skipped, but one whole digit is
  // always kept, so "0013" prints as "0.13".
  const int whole = count - decimals;
  int first = 0;
  while (first < whole - 1 && digits[first] == '0') ++first;
  // A value that rounds to zero gets no '-': -0.004 with two decimals becomes "0.00".
  bool zero = true;
  for (int i = first; i < count; ++i) zero = zero && digits[i] == '0';
  size_t len = 0;
  if (value < 0 && !zero) out[len++] = '-';
  for (int i = first; i < whole; ++i) out[len++] = digits[i];
  if (decimals > 0) {
    out[len++] = '.';
    for (int i = whole; i < count; ++i) out[len++] = digits[i];
  }
  return len;
}

std::string IntToTextWidth(int32_t value, int width) {
  std::string digits = std::to_string(value);
  if (width > kMaxWidth) width = kMaxWidth;
  if (width > 0 && digits.size() < static_cast<size_t>(width)) {
    digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
  }
  return digits;
}

std::string FloatToTextWidth(int width, int decimals, double value) {
  if (width > kMaxWidth) width = kMaxWidth;
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxWidth) decimals = kMaxWidth;

  std::string text;
  if (std::isnan(value)) {
    text = "NAN";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-INF" : "INF";
  } else {
    // decimals is at most kMaxWidth here, so this buffer fits every call.
    char buf[FixedTextCapacity(kMaxWidth)];
    text.assign(buf, FixedPointText(value, decimals, buf));
  }

  // Padding never pushes the number out of the 30 characters kept.
  size_t pad_to = std::min(static_cast<size_t>(std::max(width, 0)), kMaxFloatText);
  if (text.size() < pad_to) text.insert(0, pad_to - text.size(), ' ');
  // Cutting keeps the leftmost 30 characters, so a longer result loses its last decimals or
  // digits.
  if (text.size() > kMaxFloatText) text.resize(kMaxFloatText);

  if (CommaDecimals() && decimals > 0) {
    // The point may have been cut away by the 30-character limit, hence the search.
    size_t dot = text.find('.');
    if (dot != std::string::npos) text[dot] = DecimalSeparator();
  }
  return text;
}

int16_t TextToSmallInt(std::string_view input) {
  if (input.empty()) return 0;
  std::string text = TrimLeftText(input);
  if (!text.empty() && text[0] == '+') text = TrimLeftText(std::string_view(text).substr(1));

  // Only the thousands mark goes. The decimal mark stays and ends the number below, so with '.' as
  // the separator "12.7" reads as 12 and "1,234" reads as 1234.
  EraseAll(text, CommaDecimals() ? '.' : ',');
  size_t dollar = text.find('$');
  // Only the first '$' is removed.
  if (dollar != std::string::npos) text.erase(dollar, 1);
  size_t blank = text.find(' ');
  if (blank != std::string::npos) text.resize(blank);

  size_t end = 0;
  while (end < text.size() && (text[end] == '-' || IsDigit(text[end]))) ++end;
  text.resize(end);
  return ReadLeadingInteger<int16_t>(text);
}

void CleanNumberText(std::string& text) {
  if (text.empty()) return;
  const bool comma = CommaDecimals();
  const char separator = comma ? ',' : '.';

  EraseAll(text, '$');

  size_t start = 0;
  // Leading bytes 0 to 32 and every leading '+' are dropped.
  while (start < text.size() && (static_cast<uint8_t>(text[start]) <= 32 || text[start] == '+')) {
    ++start;
  }
  text.erase(0, start);

  if (!text.empty() && text[0] == '-') {
    size_t run = 0;
    // The whole run of blanks, '+' and '-' after a leading '-' collapses into one '-', so "- -5"
    // becomes "-5"; a text of signs alone ends up empty.
    while (run < text.size() && (static_cast<uint8_t>(text[run]) <= 32 || text[run] == '+' ||
                                 text[run] == '-')) {
      ++run;
    }
    text.erase(0, run);
    if (text.empty()) return;
    // A bare fraction gets a leading zero, so "-.5" becomes "-0.5".
    if (text[0] == separator) text.insert(0, 1, '0');
    text.insert(0, 1, '-');
  }

  // "1.234,5" becomes "1234.5". Only the first ',' turns into '.', so a later ',' ends the number.
  if (comma) {
    EraseAll(text, '.');
    size_t first = text.find(',');
    if (first != std::string::npos) text[first] = '.';
  } else {
    EraseAll(text, ',');
  }

  if (!text.empty() && text[0] == '.') text.insert(0, 1, '0');

  size_t blank = text.find(' ');
  if (blank != std::string::npos) text.resize(blank);

  // In the '.' setting several points can remain, as in "1.2.3"; TextToFloat stops at the second
  // one.
  size_t end = 0;
  while (end < text.size() &&
         (IsDigit(text[end]) || text[end] == '.' || (end == 0 && text[end] == '-'))) {
    ++end;
  }
  text.resize(end);

  // A trailing point goes, so "5." becomes "5".
  if (!text.empty() && text.back() == '.') text.pop_back();
}

double TextToFloat(std::string_view input) {
  std::string text(input);
  CleanNumberText(text);
  if (text.empty()) return 0.0;
  // A second decimal point ends the number: "1.2.3" reads as 1.2.
  double value = 0.0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  std::errc ec = std::from_chars(first, last, value, std::chars_format::fixed).ec;
  if (ec == std::errc::result_out_of_range) {
    // Only a huge digit run overflows; a long run of zeros underflows.
    size_t digit = text.find_first_of("123456789");
    size_t dot = text.find('.');
    // A '1' followed by 400 zeros is huge and gives DBL_MAX. "0." followed by 400 zeros and a '1'
    // underflows and gives 0.0.
    bool huge = digit != std::string::npos && (dot == std::string::npos || digit < dot);
    bool negative = text[0] == '-';
    if (!huge) return 0.0;
    return negative ? -DBL_MAX : DBL_MAX;
  }
  // Every other parse failure reads as 0.
  if (ec != std::errc()) return 0.0;
  return value;
}

int32_t TextToLong(std::string_view input) {
  std::string text(input);
  CleanNumberText(text);
  if (text.empty()) return 0;
  // ReadLeadingInteger stops at the '.', so the fraction is dropped toward zero: "-12.9" gives
  // -12.
  return ReadLeadingInteger<int32_t>(text);
}

}  // namespace sv
