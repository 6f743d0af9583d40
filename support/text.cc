/*
 * Byte-wise text routines on ANSI code page strings, which rely on the code page routines for
 * letters and case. The trims, case changes and repeats build new strings. The searches answer
 * 1-based positions, with 0 for no match. EraseWord deletes a word in place wherever the word does
 * not run on into a longer name, and RemoveWord wraps it with upper-casing and trimming.
 */
#include "support/text.h"

#include <cstddef>

#include "support/codepage.h"

namespace sv {
namespace {

// Covers bytes 0 to 32, so NUL, tab and line breaks are trimmed just like blanks.
bool IsBlankOrControl(char c) { return static_cast<uint8_t>(c) <= 32; }

// These are the bytes after which ProperCaseText starts a new word. An apostrophe is not one of
// them, so "o'neil-smith" becomes "O'neil-Smith".
bool IsWordDelimiter(char c) {
  switch (c) {
    case ' ':
    case '"':
    case '$':
    case '(':
    case ')':
    case '*':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '[':
    case '\\':
    case ']':
      return true;
    default:
      return false;
  }
}

// A word stays when it runs on into a longer name ("EXCLUSIVELY", a path
// that continues with '\').
bool ContinuesWord(char c) {
  uint8_t u = static_cast<uint8_t>(c);
  return AnsiIsAlpha(u) || (c >= '0' && c <= '9') || c == '\\' || c == '_';
}

}  // namespace

std::string TrimRightText(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlankOrControl(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string TrimLeftText(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlankOrControl(text[start])) ++start;
  return std::string(text.substr(start));
}

std::string TrimText(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlankOrControl(text[start])) ++start;
  size_t end = text.size();
  while (end > start && IsBlankOrControl(text[end - 1])) --end;
  return std::string(text.substr(start, end - start));
}

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(AnsiUpper(static_cast<uint8_t>(c)));
  return out;
}

std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(AnsiLower(static_cast<uint8_t>(c)));
  return out;
}

std::string Blanks(int32_t n) { return RepeatChar(' ', n); }

std::string RepeatChar(char c, int32_t n) {
  // A zero or negative count gives an empty text.
  if (n <= 0) return std::string();
  return std::string(static_cast<size_t>(n), c);
}

bool StartsWithLetter(std::string_view text) {
  return !text.empty() && AnsiIsAlpha(static_cast<uint8_t>(text[0]));
}

std::string ProperCaseText(std::string_view text) {
  std::string out = LowerText(text);
  for (size_t i = 0; i < out.size(); ++i) {
    if (i == 0 || IsWordDelimiter(out[i - 1])) {
      out[i] = static_cast<char>(AnsiUpper(static_cast<uint8_t>(out[i])));
    }
  }
  return out;
}

int CountOccurrences(std::string_view needle, std::string_view text) {
  if (needle.empty() || text.empty()) return 0;
  int count = 0;
  size_t at = text.find(needle);
  while (at != std::string_view::npos) {
    ++count;
    // The search resumes after the whole match, so occurrences never overlap: "aa" occurs twice in
    // "aaaa", not three times.
    at = text.find(needle, at + needle.size());
  }
  return count;
}

int NthOccurrencePos(int n, std::string_view needle, std::string_view text) {
  // Positions are 1-based, and 0 means no such occurrence. A negative n counts from the right.
  if (n == 0 || needle.empty() || needle.size() > text.size()) return 0;
  // Occurrences are taken one after another in the direction of the search,
  // so the n-th from the left is the one CountOccurrences counts n-th.
  if (n > 0) {
    size_t at = text.find(needle);
    for (int k = 1; k < n && at != std::string_view::npos; ++k) {
      at = text.find(needle, at + needle.size());
    }
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
  }
  size_t at = text.rfind(needle);
  for (int k = -1; k > n && at != std::string_view::npos; --k) {
    // The next match to the left must end at or before this one starts, so it can begin no later
    // than at - needle.size(). When at is smaller than the needle, no room is left. In "abcabc",
    // "bc" with n -2 first finds 4, then searches from 2 and answers position 2.
    if (at < needle.size()) return 0;
    at = text.rfind(needle, at - needle.size());
  }
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int PosNoCase(const char* needle, uint16_t needle_length, const char* text, uint16_t text_length) {
  if (needle == nullptr || text == nullptr || needle_length == 0 || needle_length > text_length) {
    return 0;
  }
  // Bytes are compared through AnsiUpper, so letters of either case match. The first match from
  // the left is answered, counted from 1.
  for (size_t i = 0; i + needle_length <= text_length; ++i) {
    size_t k = 0;
    while (k < needle_length && AnsiUpper(static_cast<uint8_t>(text[i + k])) ==
                                    AnsiUpper(static_cast<uint8_t>(needle[k]))) {
      ++k;
    }
    if (k == needle_length) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool EraseWord(std::string_view word, std::string& text) {
  bool removed = false;
  if (!word.empty()) {
    size_t from = 0;
    while ((from = text.find(word, from)) != std::string::npos) {
      size_t after = from + word.size();
      // Only the byte after a match is checked, not the one before it. A match that runs on is
      // skipped by moving one byte ahead. After an erase, the search resumes at the same place,
      // since the later bytes have moved up. With word " EXCLUSIVE", "OPEN EXCLUSIVELY" is kept as
      // it is, and "OPEN EXCLUSIVE SHARED" becomes "OPEN SHARED".
      if (after < text.size() && ContinuesWord(text[after])) {
        ++from;
        continue;
      }
      text.erase(from, word.size());
      removed = true;
    }
  }
  return removed;
}

bool RemoveWord(std::string_view word, std::string& text) {
  // The word is matched exactly as given, so it only matches the upper-cased text when it is in
  // upper case itself. The text stays upper-cased and trimmed even when nothing is removed.
  text = UpperText(text);
  const bool removed = EraseWord(word, text);
  text = TrimText(text);
  return removed;
}

}  // namespace sv
