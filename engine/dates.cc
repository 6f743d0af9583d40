/*
 * Converts dates between four forms: day numbers, year-month-day triples, display text in the
 * current date form and the eight-character stored form YYYYMMDD. Day numbers count days
 * continuously using Gregorian leap rules for every year, through DaysBeforeYear. Display text is
 * built by Arrange and read back by SplitDateText; both order the parts by the form code held in
 * the shared engine state, so changing that form changes how every later call formats and parses.
 * Two-digit years are completed by a century window that moves with today's date, which can be
 * overridden.
 */
#include "engine/dates.h"

#include <cmath>
#include <ctime>
#include <optional>

#include "engine/engine_state.h"

namespace sv {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Month must be 1 to 12; February gets 29 only in leap years.
int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days in the years before y, e.g. y = 2 gives 365 and y = 5 gives 4*365+1 = 1461.
long long DaysBeforeYear(long long y) {
  long long p = y - 1;
  return 365 * p + p / 4 - p / 100 + p / 400;
}

std::string Pad2(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}

std::string Pad4(int v) {
  std::string s = std::to_string(v);
  return s.size() < 4 ? std::string(4 - s.size(), '0') + s : s;
}

// Code 1 always uses '.', whatever separator the pattern was built with.
char SeparatorOf(int code) {
  switch (code) {
    case 1:
      return '.';
    case 3:
      return '-';
    case 5:
      return '.';
    default:
      return '/';
  }
}

// Only spaces are trimmed, not tabs.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

// Digits only; -1 otherwise.
int ReadDigits(std::string_view s) {
  // Empty input counts as invalid, so a missing part is never read as 0.
  if (s.empty()) return -1;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Builds text from the three parts in the order of the form.
std::string Arrange(DateForm form, const std::string& y, const std::string& m,
                    const std::string& d) {
  // Code 1 is y.m.d, codes 2, 3 and 5 are day first, and any other code is month first, e.g. code
  // 0 gives m/d/y.
  char sep = SeparatorOf(form.code);
  switch (form.code) {
    case 1:
      return y + sep + m + sep + d;
    case 2:
    case 3:
    case 5:
      return d + sep + m + sep + y;
    default:
      return m + sep + d + sep + y;
  }
}

}  // namespace

// All formatting and parsing below reads this form at call time.
DateForm CurrentDateForm() { return Engine().date_form; }
void SetDateForm(DateForm form) { Engine().date_form = form; }

DateForm DateFormFromPattern(const std::string& pattern, char date_separator) {
  DateForm form;
  std::string upper;
  for (char c : pattern) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  // The century flag is set when "YYYY" appears anywhere, in any letter case.
  form.century = upper.find("YYYY") != std::string::npos;
  char first = pattern.empty() ? ' ' : pattern[0];
  if (first == 'D' || first == 'd') {
    // The separator only matters for day-first patterns: '-' gives 3, '.' gives 5 and anything
    // else gives 2.
    form.code = date_separator == '-' ? 3 : date_separator == '.' ? 5 : 2;
  } else if (first == 'Y' || first == 'y') {
    form.code = 1;
  } else {
    form.code = 0;
  }
  return form;
}

std::string PatternOfForm(DateForm form) {
  // E.g. code 2 with century gives "dd/MM/yyyy".
  return Arrange(form, form.century ? "yyyy" : "yy", "MM", "dd");
}

bool YmdFromDay(double day_number, Ymd& out) {
  // The negated test also rejects NaN.
  if (!(day_number >= kFirstDay && day_number < kLastDay + 1)) return false;
  long long n = static_cast<long long>(std::floor(day_number)) - 1721425;  // 1 = 1 Jan 1
  // Estimate the year, then correct.
  long long y = (n * 400) / 146097 + 1;
  while (DaysBeforeYear(y) >= n) --y;
  while (DaysBeforeYear(y + 1) < n) ++y;
  // The loops above leave DaysBeforeYear(y) < n <= DaysBeforeYear(y + 1), so doy runs from 1 to
  // 365 or 366.
  long long doy = n - DaysBeforeYear(y);
  int m = 1;
  while (doy > DaysInMonth(static_cast<int>(y), m)) {
    doy -= DaysInMonth(static_cast<int>(y), m);
    ++m;
  }
  out.year = static_cast<int>(y);
  out.month = m;
  out.day = static_cast<int>(doy);
  return true;
}

double DayFromYmd(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    // Out-of-range parts and days past the month's end all give the blank date rather than rolling
    // over.
    return kBlankDate;
  }
  long long doy = day;
  for (int m = 1; m < month; ++m) doy += DaysInMonth(year, m);
  // Inverse of YmdFromDay: 1 Jan of year 1 gives 0 + 1 + 1721425, which YmdFromDay turns back into
  // n = 1.
  return static_cast<double>(DaysBeforeYear(year) + doy + 1721425);
}

Ymd Today() {
  // An override makes Today, TodayDayNumber and the century window fixed.
  if (Engine().today_override) return *Engine().today_override;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Ymd{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SetTodayOverride(const Ymd* today) {
  if (today) {
    Engine().today_override = *today;
  } else {
    Engine().today_override.reset();
  }
}

double TodayDayNumber() {
  Ymd t = Today();
  return DayFromYmd(t.year, t.month, t.day);
}

// The window spans 100 years starting 70 years before this year; in 2024, s = 1954, so yy 30 gives
// 2030 and yy 60 gives 1960.
int CenturyWindowYear(int yy) {
  int s = Today().year - 70;
  int base = (s / 100) * 100;
  return yy < s % 100 ? base + 100 + yy : base + yy;
}

std::string BlankDateText() {
  // The separators stay and the digits become spaces, e.g. "  /  /    " for form 0 with century.
  std::string year(Engine().date_form.century ? 4 : 2, ' ');
  return Arrange(Engine().date_form, year, "  ", "  ");
}

std::string DtoC(double day_number) {
  Ymd d;
  if (!YmdFromDay(day_number, d)) return BlankDateText();
  std::string year = Pad4(d.year);
  // The year is padded to four digits first, so year 5 shows as "05" without the century.
  if (!Engine().date_form.century) year = year.substr(2);
  return Arrange(Engine().date_form, year, Pad2(d.month), Pad2(d.day));
}

std::string DtoS(double day_number) {
  Ymd d;
  if (!YmdFromDay(day_number, d)) return std::string(8, ' ');
  return Pad4(d.year) + Pad2(d.month) + Pad2(d.day);
}

bool ReadBackDateText(std::string_view text, Ymd& out) {
  DateParts parts;
  if (!SplitDateText(text, Engine().date_form.century, parts)) return false;
  int month = ReadDigits(parts.month);
  int day = ReadDigits(parts.day);
  int year = ReadDigits(parts.year);
  // Parts were padded to two characters by SplitDateText, so an absent third part reads as 0
  // rather than failing.
  if (month < 0 || day < 0 || year < 0) return false;
  out = Ymd{year, month, day};
  return true;
}

int DayOfWeek(double day_number) {
  Ymd d;
  if (!YmdFromDay(day_number, d)) return 0;
  // Zeller's congruence, January and February counted as months 13 and 14 of
  // the year before; h is 0 for Saturday.
  int m = d.month, y = d.year;
  if (m < 3) {
    m += 12;
    --y;
  }
  int k = y % 100, j = y / 100;
  int h = (d.day + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
  // Turns Zeller's h into 1 for Sunday up to 7 for Saturday; invalid days give 0. E.g. 1 Jan 2000
  // gives h = 259 % 7 = 0, so the result is 7.
  return (h + 6) % 7 + 1;
}

const DateNames& NamesOfForm(DateForm form) {
  static const DateNames kEnglish = {
      9,
      9,
      {"Sunday   ", "Monday   ", "Tuesday  ", "Wednesday", "Thursday ", "Friday   ", "Saturday "},
      {"January  ", "February ", "March    ", "April    ", "May      ", "June     ", "July     ",
       "August   ", "September", "October  ", "November ", "December "}};
  static const DateNames kItalian = {
      9,
      9,
      {"Domenica ", "Lunedi   ", "Martedi  ", "Mercoledi", "Giovedi  ", "Venerdi  ", "Sabato   "},
      {"Gennaio  ", "Febbraio ", "Marzo    ", "Aprile   ", "Maggio   ", "Giugno   ", "Luglio   ",
       "Agosto   ", "Settembre", "Ottobre  ", "Novembre ", "Dicembre "}};
  // March keeps the OEM byte of its a-umlaut, as the name has always been stored.
  static const DateNames kGerman = {
      10,
      9,
      {"Sonntag   ", "Montag    ", "Dienstag  ", "Mittwoch  ", "Donnerstag", "Freitag   ",
       "Samstag   "},
      {"Januar   ", "Februar  ", "M\x84rz     ", "April    ", "Mai      ", "Juni     ", "Juli     ",
       "August   ", "September", "Oktober  ", "November ", "Dezember "}};
  // Code 3 gets the Italian names, code 5 the German ones and every other code the English ones;
  // each name is space-padded to a fixed width within its list.
  switch (form.code) {
    case 3:
      return kItalian;
    case 5:
      return kGerman;
    default:
      return kEnglish;
  }
}

bool SplitDateText(std::string_view text, bool four_digit_year, DateParts& out) {
  text = text.substr(0, 10);
  char sep = 0;
  // The first of '/', '-' and '.' that occurs anywhere in the text wins, not the one that comes
  // first.
  for (char c : {'/', '-', '.'}) {
    if (text.find(c) != std::string_view::npos) {
      sep = c;
      break;
    }
  }
  if (sep == 0) return false;
  size_t p1 = text.find(sep);
  size_t p2 = text.find(sep, p1 + 1);
  std::string parts[3];
  parts[0] = Trim(text.substr(0, p1));
  if (p2 == std::string_view::npos) {
    parts[1] = Trim(text.substr(p1 + 1));
  } else {
    parts[1] = Trim(text.substr(p1 + 1, p2 - p1 - 1));
    parts[2] = Trim(text.substr(p2 + 1));
  }
  // Text made only of separators and spaces is rejected here.
  if (parts[0].empty() && parts[1].empty() && parts[2].empty()) return false;
  for (std::string& p : parts) {
    if (p.size() > 4) p.resize(4);
    // Each part is cut to four characters and zero-padded on the left to at least two, e.g. "5"
    // becomes "05".
    if (p.size() < 2) p.insert(0, 2 - p.size(), '0');
  }
  // The order follows the engine's form, not the four_digit_year argument.
  switch (Engine().date_form.code) {
    case 1:
      out.year = parts[0];
      out.month = parts[1];
      out.day = parts[2];
      break;
    case 2:
    case 3:
    case 5:
      out.day = parts[0];
      out.month = parts[1];
      out.year = parts[2];
      break;
    default:
      out.month = parts[0];
      out.day = parts[1];
      out.year = parts[2];
      break;
  }
  // Two-digit years go through the century window and three-digit ones get a leading zero, e.g.
  // "1/2/30" in form 0 in 2024 gives year "2030".
  if (four_digit_year) {
    if (out.year.size() == 2) {
      int yy = ReadDigits(out.year);
      if (yy >= 0) out.year = Pad4(CenturyWindowYear(yy));
    } else if (out.year.size() == 3) {
      out.year.insert(0, 1, '0');
    }
  }
  return true;
}

double CtoD(std::string_view text) {
  std::string_view cut = text.substr(0, 10);
  std::string mdy;
  DateParts parts;
  bool has_separator = cut.find_first_of("/-.") != std::string_view::npos;
  if (has_separator) {
    if (!SplitDateText(cut, true, parts)) return kBlankDate;
    // Rebuilt as MM/DD/YYYY, so the fixed slots below line up only when month and day are exactly
    // two characters; a longer part puts a non-digit in a slot and yields the blank date.
    mdy = parts.month + "/" + parts.day + "/" + parts.year;
  } else {
    // Without a separator the text must already have its digits at positions 0-1, 3-4 and 6-9; the
    // characters between them are not checked.
    mdy = std::string(cut);
  }
  if (mdy.size() < 10) return kBlankDate;
  int month = ReadDigits(std::string_view(mdy).substr(0, 2));
  int day = ReadDigits(std::string_view(mdy).substr(3, 2));
  int year = ReadDigits(std::string_view(mdy).substr(6, 4));
  if (month < 0 || day < 0 || year < 0) return kBlankDate;
  return DayFromYmd(year, month, day);
}

std::string StoredDateToText(std::string_view s) {
  std::string v(s.substr(0, 8));
  v.resize(8, ' ');
  // Blank stored values come out as the blank layout with separators.
  std::string year = Engine().date_form.century ? v.substr(0, 4) : v.substr(2, 2);
  return Arrange(Engine().date_form, year, v.substr(4, 2), v.substr(6, 2));
}

std::string TextToStoredDate(std::string_view text) {
  bool only_blanks_and_separators = true;
  for (char c : text) {
    if (c != ' ' && c != '/' && c != '-' && c != '.') {
      only_blanks_and_separators = false;
      break;
    }
  }
  // Empty text also lands here, giving an all-blank stored date.
  if (only_blanks_and_separators) return std::string(8, ' ');
  // Read in the current form; CtoD completes a two-digit year by the window.
  return DtoS(CtoD(text));
}

std::string TextToStoredDate(std::string_view text, std::string_view previous_stored) {
  if (previous_stored.size() == 8) {
    std::string previous(previous_stored);
    Ymd d;
    bool valid = false;
    int year = ReadDigits(previous_stored.substr(0, 4));
    int month = ReadDigits(previous_stored.substr(4, 2));
    int day = ReadDigits(previous_stored.substr(6, 2));
    if (year >= 0 && month >= 0 && day >= 0) {
      valid = YmdFromDay(DayFromYmd(year, month, day), d);
    }
    // Keeps the stored value when its text is unchanged, so a year outside the window survives an
    // edit in a two-digit form: "19150310" shown as "03/10/15" would otherwise be read back as
    // 2015.
    if (valid && StoredDateToText(previous) == text) return previous;
  }
  return TextToStoredDate(text);
}

}  // namespace sv
