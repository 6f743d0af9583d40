/*
 * Splits an expression's text into tokens for the parser. Each name resolves to a field, in the
 * current work area or in one chosen by an alias, or else to a keyword. Next skips blanks and
 * hands off to ScanNumber, ScanLiteral or ScanName, which also update sizing state: pool_need_
 * adds up space for literals, character fields and keyword reserves, while length_ and decimals_
 * hold values left by the latest token for the parser's Finish. Names are upper-cased and tried as
 * fields before keywords.
 */
#include "engine/expr_scanner.h"

#include <algorithm>
#include <charconv>

#include "engine/engine_state.h"
#include "engine/work_area.h"
#include "support/codepage.h"

namespace sv::expr {
namespace {

// Names are accepted exactly as listed, so each allowed abbreviation has its own row for the same
// token. The third value is added to pool_need_ when the keyword is scanned. The last row, with
// kTokUnknown, ends every search.
constexpr Keyword kKeywords[] = {
    {"ABS", kTokAbs, 0},
    {"ASC", kTokAsc, 0},
    {"AT", kTokAt, 0},
    {"CDOW", kTokCdow, 15},
    {"CHR", kTokChr, 2},
    {"CMON", kTokCmonth, 15},
    {"CMONT", kTokCmonth, 15},
    {"CMONTH", kTokCmonth, 15},
    {"CTOD", kTokCtod, 0},
    {"DATE", kTokDate, 0},
    {"DAY", kTokDay, 0},
    {"DELE", kTokDeleted, 0},
    {"DELET", kTokDeleted, 0},
    {"DELETE", kTokDeleted, 0},
    {"DELETED", kTokDeleted, 0},
    {"DOW", kTokDow, 0},
    {"DTOC", kTokDtoc, 11},
    {"DTOS", kTokDtos, 9},
    {"IIF", kTokIif, 256},
    {"INT", kTokInt, 0},
    {"LEFT", kTokLeft, 0},
    {"LEN", kTokLen, 0},
    {"LOWE", kTokLower, 0},
    {"LOWER", kTokLower, 0},
    {"LTRI", kTokLtrim, 0},
    {"LTRIM", kTokLtrim, 0},
    {"MAX", kTokMax, 0},
    {"MIN", kTokMin, 0},
    {"MOD", kTokMod, 0},
    {"MONT", kTokMonth, 0},
    {"MONTH", kTokMonth, 0},
    {"RECN", kTokRecno, 0},
    {"RECNO", kTokRecno, 0},
    {"REPL", kTokReplicate, 256},
    {"REPLI", kTokReplicate, 256},
    {"REPLIC", kTokReplicate, 256},
    {"REPLICA", kTokReplicate, 256},
    {"REPLICAT", kTokReplicate, 256},
    {"REPLICATE", kTokReplicate, 256},
    {"RIGH", kTokRight, 0},
    {"RIGHT", kTokRight, 0},
    {"ROUN", kTokRound, 0},
    {"ROUND", kTokRound, 0},
    {"RTRI", kTokRtrim, 0},
    {"RTRIM", kTokRtrim, 0},
    {"SOUN", kTokSoundex, 15},
    {"SOUND", kTokSoundex, 15},
    {"SOUNDE", kTokSoundex, 15},
    {"SOUNDEX", kTokSoundex, 15},
    {"SPAC", kTokSpace, 256},
    {"SPACE", kTokSpace, 256},
    {"STR", kTokStr, 256},
    {"STUF", kTokStuff, 0},
    {"STUFF", kTokStuff, 0},
    {"SUBS", kTokSubstr, 0},
    {"SUBST", kTokSubstr, 0},
    {"SUBSTR", kTokSubstr, 0},
    {"TRIM", kTokTrim, 0},
    {"UPPE", kTokUpper, 0},
    {"UPPER", kTokUpper, 0},
    {"VAL", kTokVal, 0},
    {"YEAR", kTokYear, 0},
    {".F.", kTokFalse, 0},
    {".T.", kTokTrue, 0},
    {".NOT.", kTokNot, 0},
    {".OR.", kTokOr, 0},
    {".AND.", kTokAnd, 0},
    {"$EOT$", kTokUnknown, 0},
};

// Returned by Peek and Get past the buffer's end; it differs from every byte, since bytes are read
// as 0 to 255.
constexpr int kEnd = -1;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
// The c >= 0 check keeps kEnd away from the code-page lookup.
bool IsLetter(int c) { return c >= 0 && AnsiIsAlpha(static_cast<uint8_t>(c)); }
// Names may start with '.', which lets .T., .F., .NOT., .AND. and .OR. scan as names and match the
// keyword table. Since '.' also continues a name, such an operator needs a non-name character
// between it and an adjacent name, as in (A).AND.(B).
bool IsNameStart(int c) { return IsLetter(c) || c == '.' || c == '_'; }
bool IsNameChar(int c) { return IsNameStart(c) || IsDigit(c); }
// Field names after -> may not contain '.'.
bool IsFieldChar(int c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
char Up(int c) { return static_cast<char>(AnsiUpper(static_cast<uint8_t>(c))); }

// Maps a field's type letter to the plain field token; F counts as numeric, and an unknown letter
// leaves the name unresolved.
int FieldTokenOf(char type) {
  switch (type) {
    case 'C':
      return kTokFieldC;
    case 'N':
    case 'F':
      return kTokFieldN;
    case 'L':
      return kTokFieldL;
    case 'D':
      return kTokFieldD;
    case 'M':
      return kTokFieldM;
    default:
      return kTokUnknown;
  }
}

// 1-based position of the field of exactly that name, or 0.
int FindField(const DbfTable& t, std::string_view name) {
  // A closed table matches nothing. The comparison is exact and case-sensitive, and the scanner
  // passes upper-cased names.
  if (!t.is_open()) return 0;
  for (int n = 1; n <= t.field_count; ++n) {
    if (t.field(n).Name() == name) return n;
  }
  return 0;
}

// Prefix of at most n characters; shorter inputs come back whole.
std::string_view Cut(std::string_view s, size_t n) { return s.substr(0, std::min(s.size(), n)); }

}  // namespace

const Keyword* KeywordTable() { return kKeywords; }

const Keyword& FindKeyword(std::string_view name) {
  const Keyword* k = kKeywords;
  // Stops at the kTokUnknown sentinel and returns it on a miss, so callers test the token rather
  // than a pointer.
  for (; k->token != kTokUnknown; ++k) {
    if (name == k->name) return *k;
  }
  return *k;
}

Scanner::Scanner(std::string_view text) {
  // Text from a NUL onward is ignored.
  size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  // Only the first kScanLimit characters are scanned. If anything other than blanks or tabs lies
  // beyond them, more_ turns the end of input into a bad token instead of the end token.
  buf_.assign(Cut(text, kScanLimit));
  std::string_view rest = text.substr(buf_.size());
  more_ = rest.find_first_not_of(" \t") != std::string_view::npos;
}

int Scanner::Peek(size_t ahead) const {
  size_t i = pos_ + ahead;
  // Bytes come back as 0 to 255, so high code-page characters never equal kEnd.
  return i < buf_.size() ? static_cast<uint8_t>(buf_[i]) : kEnd;
}

int Scanner::Get() {
  if (pos_ >= buf_.size()) return kEnd;
  return static_cast<uint8_t>(buf_[pos_++]);
}

// Skips blanks and tabs before looking for '(', so a name counts as a call with or without
// spacing.
bool Scanner::FollowedByParen() const {
  size_t i = pos_;
  while (i < buf_.size() && (buf_[i] == ' ' || buf_[i] == '\t')) ++i;
  return i < buf_.size() && buf_[i] == '(';
}

void Scanner::NoteKeyword(const Keyword& k) {
  // A keyword adds its reserve to the pool and clears the length, and decimals return to the
  // engine default.
  pool_need_ += static_cast<uint32_t>(k.reserve);
  length_ = 0;
  decimals_ = Switches().default_decimals;
}

Token Scanner::Next() {
  int c = Get();
  while (c == ' ' || c == '\t') c = Get();
  Token t;
  if (c == kEnd) {
    t.code = more_ ? kTokBad : kTokEnd;
    return t;
  }
  // Tried in this order, so a leading digit always starts a number and a leading '.' starts a
  // name.
  if (IsDigit(c)) return ScanNumber(c);
  if (c == '\'' || c == '"') return ScanLiteral(c);
  if (IsNameStart(c)) return ScanName(c);
  switch (c) {
    case '=':
      // Two-character operators are taken first: == before =, <> and <= before <, >= before >, and
      // ** before *.
      if (Peek() == '=') {
        Get();
        t.code = kTokExactEqual;
      } else {
        t.code = '=';
      }
      break;
    case '<':
      if (Peek() == '>') {
        Get();
        t.code = kTokNotEqual;
      } else if (Peek() == '=') {
        Get();
        t.code = kTokLessEqual;
      } else {
        t.code = '<';
      }
      break;
    case '>':
      if (Peek() == '=') {
        Get();
        t.code = kTokGreaterEqual;
      } else {
        t.code = '>';
      }
      break;
    // # is another spelling of not-equal, and ** becomes the same token as ^.
    case '#':
      t.code = kTokNotEqual;
      break;
    case '*':
      if (Peek() == '*') {
        Get();
        t.code = '^';
      } else {
        t.code = '*';
      }
      break;
    case '$':
      t.code = kTokContains;
      break;
    default:
      // Every other character is a token of its own; the grammar rejects
      // the ones it does not use.
      t.code = c;
      break;
  }
  return t;
}

// Accepts digits, any number of E and a single '.', so "12.5.3" stops before the second point.
// Characters past kMaxTokenText are still consumed, so the rest of the number does not come back
// as new tokens.
Token Scanner::ScanNumber(int first) {
  Token t;
  std::string text(1, static_cast<char>(first));
  bool point = false;
  bool too_long = false;
  for (;;) {
    int c = Peek();
    if (c == 'e') c = 'E';
    if (IsDigit(c) || c == 'E' || (c == '.' && !point)) {
      if (c == '.') point = true;
      Get();
      if (text.size() < kMaxTokenText) {
        text += static_cast<char>(c);
      } else {
        too_long = true;
      }
      continue;
    }
    break;
  }
  // A number resets the size state, as literals and keywords do.
  length_ = 0;
  decimals_ = Switches().default_decimals;
  if (too_long) {
    // Cutting would silently change the value.
    t.code = kTokBad;
    return t;
  }
  // The longest leading number: "1E" is worth 1, "1E5E3" 1E5.
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  t.code = kTokNumber;
  t.number = v;
  return t;
}

// There is no escape: a literal ends at the next matching quote, so the other quote character may
// appear inside, as in "it's".
Token Scanner::ScanLiteral(int quote) {
  Token t;
  for (;;) {
    int c = Get();
    if (c == kEnd) {
      t.code = kTokBad;
      return t;
    }
    if (c == quote) break;
    // Room for this character and the literal's terminator.
    if (literal_used_ + t.text.size() + 2 <= kLiteralArea) t.text += static_cast<char>(c);
  }
  // literal_used_ totals the space taken by all literals of the expression, capped at
  // kLiteralArea. Characters that would pass the cap are dropped without an error.
  literal_used_ = std::min(kLiteralArea, literal_used_ + t.text.size() + 1);
  // The pool needs the kept characters plus a terminator, e.g. 4 for 'abc'.
  pool_need_ += static_cast<uint32_t>(t.text.size() + 1);
  length_ = 0;
  decimals_ = Switches().default_decimals;
  t.code = kTokString;
  return t;
}

Token Scanner::ScanName(int first) {
  Token t;
  // count tracks the full spelling even past kMaxTokenText, so an overlong name is rejected
  // instead of being cut to a different name.
  std::string name(1, Up(first));
  size_t count = 1;
  auto take = [&](std::string& into, int c) {
    ++count;
    if (count <= kMaxTokenText) into += Up(c);
  };
  while (IsNameChar(Peek())) take(name, Get());
  std::string field;
  bool has_alias = false;
  // In ALIAS->FIELD the part before the arrow is the alias and the part after is the field; the
  // arrow counts toward the length limit.
  if (Peek() == '-' && Peek(1) == '>') {
    has_alias = true;
    Get();
    Get();
    count += 2;
    while (IsFieldChar(Peek())) take(field, Get());
  }
  if (count > kMaxTokenText) {
    t.code = kTokUnknown;
    return t;
  }
  if (has_alias) {
    // Argument order swaps here: the field name goes first and the alias second.
    Resolve(t, field, name, true);
  } else {
    Resolve(t, name, {}, false);
  }
  return t;
}

void Scanner::Resolve(Token& t, std::string_view name, std::string_view alias, bool has_alias) {
  // The token stays unknown whenever no field or keyword matches, and the parser then rejects it.
  t.code = kTokUnknown;
  bool call = FollowedByParen();
  const DbfTable* table = nullptr;
  int area = 0;
  if (has_alias) {
    // Only the first kAliasSignificant characters are compared, and the lowest-numbered open area
    // that matches wins.
    std::string_view wanted = Cut(alias, kAliasSignificant);
    for (int n = 1; n <= kLastAliasArea; ++n) {
      WorkArea* a = Area(n);
      if (a && a->is_open() && Cut(a->alias, kAliasSignificant) == wanted) {
        table = a;
        area = n;
        break;
      }
    }
    // An alias naming no open area leaves the token unknown.
    if (!table) return;
  } else {
    table = CurrentArea();
  }
  // A name followed by '(' skips field lookup, so a field named like a function cannot hide the
  // call.
  int pos = table && !call ? FindField(*table, name) : 0;
  if (pos > 0) {
    const DbfFieldDef& f = table->field(pos);
    int code = FieldTokenOf(f.type);
    if (code == kTokUnknown) return;
    // Aliased tokens are the plain ones shifted by kAliasOffset; area stays 0 for a field of the
    // current area.
    t.code = has_alias ? code + kAliasOffset : code;
    t.field = pos;
    t.area = area;
    t.length = f.length;
    length_ = f.length;
    // A character field needs its length plus a terminator in the pool.
    if (code == kTokFieldC) pool_need_ += f.length + 1u;
    if (code == kTokFieldN) {
      bool unset = decimals_ < 0 || decimals_ > 18;
      decimals_ = unset ? f.decimals : Switches().default_decimals;
    }
    return;
  }
  // A name after an alias is never taken as a keyword.
  if (has_alias) return;
  const Keyword& k = FindKeyword(name);
  if (k.token == kTokUnknown) return;
  NoteKeyword(k);
  t.code = k.token;
}

}  // namespace sv::expr
