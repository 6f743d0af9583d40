/*
 * Opens, validates, reads, writes and packs dBase tables held in a DbfTable, moving each record
 * between its raw file bytes in t.record and a decoded slot per field in t.values. OpenDbf checks
 * the header and descriptors, builds the field definitions and the value layout, and leaves the
 * table clean. A read goes through GetStoredRecord (raw bytes via the cache) and
 * RecordToProgramPage, and ScatterRecord then decodes the fields; GatherRecord encodes them back
 * and PutDbfRecord writes the record. Writes move t.state to header-dirty or appended, and
 * RewriteDbfHeader, reached from FlushDbf or CloseDbf, then stamps the date and count and, after
 * appends, writes the end-of-file byte. CompactDbf copies the live records to a temporary file and
 * renames it over the table.
 */
#include "engine/dbf_table.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>

#include <unistd.h>

#include "engine/dates.h"
#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/error_codes.h"
#include "support/codepage.h"
#include "support/file_names.h"
#include "support/numbers.h"
#include "support/text.h"

namespace sv {
namespace {

using namespace dbf;


// Computed in 64 bits so that a large record number times a record length of up to 65535 cannot
// overflow; e.g. header_length 97, record_length 20, n 3 gives 97 + 2 * 20 = 137. With n =
// record_count + 1 it gives the end-of-file byte's position.
int64_t RecordOffset(const DbfTable& t, int32_t n) {
  return static_cast<int64_t>(t.header_length) +
         static_cast<int64_t>(n - 1) * static_cast<int64_t>(t.record_length);
}

// NUL and tab count as blanks too, so a field padded with zero bytes trims to empty.
bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == 0; }

// Whether any of the bytes has bit 7 set; ASCII text needs no translation.
bool HasHighBytes(const uint8_t* p, size_t n) {
  // Eight bytes are tested per step: the mask has bit 7 set in every byte lane, so any set lane
  // means a high byte; the tail loop handles the last n % 8 bytes.
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ULL) return true;
  }
  for (; i < n; ++i) {
    if (p[i] & 0x80) return true;
  }
  return false;
}

// open and close bracket the reason, so each caller chooses the punctuation of its message.
std::string NotDbase(const DbfTable& t, const char* open, const char* why, const char* close) {
  return t.file_name + " is not a dBASE database." + open + why + close;
}

// Leading number of a field text (blanks already removed); 0 when none.
double ParseNumber(std::string_view s) {
  // std::from_chars rejects a leading '+', so it is dropped here; parsing stops at the first byte
  // that cannot continue the number, so "12.5x" gives 12.5, while an out-of-range or non-finite
  // result gives 0.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

// The common case of a whole-number field: blanks, an optional '-', at most
// nine digits, blanks. False for anything else, which takes the general road.
bool ParseBlankPaddedInt(const uint8_t* p, size_t n, int32_t& out) {
  // The nine-digit limit keeps v below 10^9, so it cannot overflow int32. An all-blank field gives
  // true with 0; a lone '-' or "- 5" gives false, so it is parsed the general way.
  size_t i = 0;
  while (i < n && p[i] == ' ') ++i;
  bool negative = i < n && p[i] == '-';
  if (negative) ++i;
  size_t digits = 0;
  int32_t v = 0;
  while (i < n && p[i] >= '0' && p[i] <= '9') {
    if (++digits > 9) return false;
    v = v * 10 + (p[i] - '0');
    ++i;
  }
  while (i < n && p[i] == ' ') ++i;
  if (i != n || (negative && digits == 0)) return false;
  out = negative ? -v : v;
  return true;
}

// v == v is false only for NaN. Out-of-range values saturate and the rest truncate toward zero:
// 3e10 gives 2147483647 and -7.9 gives -7.
int32_t ToInt32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The view points into t.record and is valid only until that buffer is next read into or
// reassigned.
std::string_view TrimmedField(const DbfTable& t, const DbfFieldDef& f) {
  const uint8_t* p = t.record.data() + f.offset;
  size_t b = 0, e = f.length;
  while (b < e && IsBlank(p[b])) ++b;
  while (e > b && IsBlank(p[e - 1])) --e;
  return {reinterpret_cast<const char*>(p + b), e - b};
}

// Field bytes are few and of a length the compiler cannot know, so a plain
// memcpy or memset becomes a string instruction whose start-up costs more
// than the copy. Whole words instead, the last one overlapping.
void CopyFieldBytes(uint8_t* out, const uint8_t* in, size_t n) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) out[i] = in[i];
    return;
  }
  uint64_t w;
  // For n >= 8 the loop copies whole words while at least one byte would remain after the word,
  // and the final word covers the last 8 bytes: for n = 13 that is bytes 0-7, then 5-12; for n = 8
  // the loop is skipped.
  for (size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&w, in + i, 8);
    std::memcpy(out + i, &w, 8);
  }
  std::memcpy(&w, in + n - 8, 8);
  std::memcpy(out + n - 8, &w, 8);
}

void FillBlanks(uint8_t* out, size_t n) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) out[i] = ' ';
    return;
  }
  // 0x20 in every byte is eight spaces; the same overlapping-word scheme as CopyFieldBytes is
  // used.
  const uint64_t w = 0x2020202020202020ULL;
  for (size_t i = 0; i + 8 < n; i += 8) std::memcpy(out + i, &w, 8);
  std::memcpy(out + n - 8, &w, 8);
}

// Right-aligns `text` in the field, or fills it with '*' when it is wider.
void PutRightAligned(uint8_t* p, size_t width, const char* text, size_t len) {
  // An overflowing value shows as stars rather than being cut: width 3 and text "1234" give "***".
  if (len > width) {
    std::memset(p, '*', width);
    return;
  }
  FillBlanks(p, width - len);
  CopyFieldBytes(p + width - len, reinterpret_cast<const uint8_t*>(text), len);
}

// Byte 0 of values holds the deletion flag, so field slots start at 1. With a C field of length 10
// (11 bytes) and an N field with 2 decimals (8 bytes), the offsets are 1 and 12 and values holds
// 20 bytes.
void BuildValueLayout(DbfTable& t) {
  t.values_offset.assign(static_cast<size_t>(t.field_count) + 1, 0);
  size_t pos = 1;
  for (int n = 1; n <= t.field_count; ++n) {
    t.values_offset[static_cast<size_t>(n)] = static_cast<uint32_t>(pos);
    pos += FieldValueSize(t.field(n));
  }
  t.values.assign(pos, 0);
}

// Used on close and on every failed open; file_name, path and header are kept, which is why
// messages written after a reset can still name the file.
void ResetTable(DbfTable& t) {
  t.file.Close();
  t.state = kDbfClosed;
  t.record.clear();
  t.record.shrink_to_fit();
  t.fields.clear();
  t.values.clear();
  t.values_offset.clear();
  t.cache.Clear();
  t.field_count = 0;
  t.record_count = 0;
  t.current = 0;
  t.eof = t.bof = true;
}

// Types whose field holds a memo block number rather than the data itself.
bool TypeIsMemoLike(char c) { return c == 'M' || c == 'B' || c == 'G' || c == 'P'; }

}  // namespace

void DbfFieldDef::SetName(std::string_view n) {
  // The name is cut to the name array's size and the rest is zeroed, so names compare by
  // name_length only.
  name_length = static_cast<uint8_t>(std::min(n.size(), sizeof name));
  std::memset(name, 0, sizeof name);
  std::memcpy(name, n.data(), name_length);
}

DbfTable::~DbfTable() {
  if (is_open()) {
    // Errors from the final header rewrite and close are not reported while the guard is held.
    ErrorCheckingOff quiet;
    CloseDbf(*this);
  }
}

// Size of a field's slot in t.values: a length byte plus text for C, and for D with room for ten
// characters; a double for N or F with decimals, otherwise an int32; an int32 block number for M;
// one flag byte for L; none for other types.
size_t FieldValueSize(const DbfFieldDef& f) {
  switch (f.type) {
    case 'C':
      return static_cast<size_t>(f.length) + 1;
    case 'D':
      return kMaxDateText + 1;
    case 'N':
    case 'F':
      return f.decimals > 0 ? 8 : 4;
    case 'M':
      return 4;
    case 'L':
      return 1;
    default:
      return 0;
  }
}

namespace {

// Writes today's date and the record count into a table header; answers the
// date.
Ymd StampHeader(uint8_t* header, int32_t record_count) {
  const Ymd today = Today();
  // The year is kept as its offset from 1900 in one byte.
  header[kDateOffset] = static_cast<uint8_t>(today.year - 1900);
  header[kDateOffset + 1] = static_cast<uint8_t>(today.month);
  header[kDateOffset + 2] = static_cast<uint8_t>(today.day);
  Put32(header + kRecordCountOffset, static_cast<uint32_t>(record_count));
  return today;
}

// The header date as the table keeps it for its users: YYYYMMDD.
std::string DateText(const Ymd& day) {
  char date[32];
  // The month and day are taken modulo 100 so that each stays two digits even for a corrupt
  // header.
  std::snprintf(date, sizeof date, "%04d%02d%02d", day.year, day.month % 100, day.day % 100);
  return date;
}

}  // namespace

// Any table already open is closed first and the table reset, so a failed open always leaves t
// closed. short_name holds at most 12 characters and is converted to OEM when translating.
bool OpenDbf(DbfTable& t, const std::string& name, bool translate) {
  if (t.is_open()) CloseDbf(t);
  ResetTable(t);
  t.file_name = name;
  t.path = ResolvePathNoCase(name);
  t.short_name = FileNameOf(t.path).substr(0, 12);
  if (translate) t.short_name = AnsiToOem(t.short_name);
  t.translate = translate;
  t.exclusive = true;

  int code = t.file.Open(t.path, SysFile::Mode::kOpenExisting, true);
  if (code != 0) {
    ReportError(code, "Failure to open " + name + " [USE/OpenDbf]");
    return false;
  }
  // Every failure after the file opens goes through this lambda, which closes and resets the table
  // before reporting.
  auto fail = [&t](int c, const std::string& text) {
    ResetTable(t);
    ReportError(c, text);
    return false;
  };

  int64_t size = 0;
  t.file.Size(&size);
  size_t got = 0;
  code = t.file.ReadAt(0, t.header, kHeaderSize, &got);
  if (code != 0 || got < kHeaderSize) {
    return fail(err::kNotDbase, NotDbase(t, " (", "Prolog is less than 32 bytes", ") [USE/OpenDBF]"));
  }
  uint8_t version = t.header[kVersionOffset];
  // The dBase II (0x02) and level-7 (0x04, 0x8C) layouts are refused.
  if (version != 0x03 && version != 0x83 && version != 0x8B && version != 0xF5) {
    return fail(err::kNotDbase, NotDbase(t, "(", "Invalid version byte", ")+ [USE/OpenDBF]"));
  }
  t.header_length = Get16(t.header + kHeaderLengthOffset);
  t.record_length = Get16(t.header + kRecordLengthOffset);
  // e.g. header_length 97 gives (97 - 32) / 32 = 2 fields; the terminator byte is lost to the
  // integer division. A header shorter than 32 bytes makes count negative, which the next check
  // refuses.
  int count = (static_cast<int>(t.header_length) - static_cast<int>(kHeaderSize)) /
              static_cast<int>(kDescriptorSize);
  if (t.header_length < kHeaderSize || count < 1 || count > kMaxFields) {
    return fail(err::kNotDbase, NotDbase(t, " (", "Number of fields is out of range", ") [Use/OpenDbf]"));
  }
  t.has_memo = (version & kVersionMemoBit) != 0;
  int32_t header_count = static_cast<int32_t>(Get32(t.header + kRecordCountOffset));
  t.date_text = DateText({1900 + t.header[kDateOffset], t.header[kDateOffset + 1], t.header[kDateOffset + 2]});
  t.state = kDbfClean;

  // Everything after the 32-byte header is read, the terminator included.
  std::vector<uint8_t> descriptors(t.header_length - kHeaderSize);
  code = t.file.ReadAt(kHeaderSize, descriptors.data(), descriptors.size(), &got);
  if (code != 0 || got < descriptors.size()) {
    return fail(err::kDiskRead, "Error reading " + name + " [Use/OpenDbf]");
  }

  // Offsets start at 1 because byte 0 of every record is the deletion flag.
  int offset = 1;
  for (int i = 1; i <= count; ++i) {
    const uint8_t* d = descriptors.data() + static_cast<size_t>(i - 1) * kDescriptorSize;
    // An early terminator shortens the field list; a terminator in the first descriptor means no
    // fields at all.
    if (d[0] == kHeaderTerminator) {
      if (i == 1) return fail(err::kCorruptIndex, "Error reading " + name + " [Use/OpenDbf]");
      count = i - 1;
      break;
    }
    DbfFieldDef f;
    size_t len = 0;
    while (len < kFieldNameSize && d[kFieldNameOffset + len] != 0) ++len;
    std::string fname(reinterpret_cast<const char*>(d + kFieldNameOffset), len);
    for (char& c : fname) c = static_cast<char>(AnsiUpper(static_cast<uint8_t>(c)));
    f.SetName(fname);
    char type = static_cast<char>(d[kFieldTypeOffset]);
    char upper = static_cast<char>(AnsiUpper(static_cast<uint8_t>(type)));
    // Only B, G and P are case-folded, and they become M; other type letters must already be
    // uppercase, so a stored 'c' is refused.
    if (upper == 'B' || upper == 'G' || upper == 'P') type = 'M';
    if (type != 'C' && type != 'D' && type != 'F' && type != 'L' && type != 'M' &&
        type != 'N') {
      // A NUL type byte is shown as empty brackets.
      std::string shown_type = type == 0 ? std::string() : std::string(1, type);
      return fail(err::kBadFieldType, "Field: " + fname + " [" + shown_type + "] in " + name +
                           " is not a valid field type");
    }
    f.type = type;
    f.length = d[kFieldLengthOffset];
    f.decimals = d[kFieldDecimalsOffset];
    // Offsets are clamped to fit the 16-bit field; the record-length check below refuses tables
    // whose fields run that far.
    f.offset = static_cast<uint16_t>(std::min(offset, 0xFFFF));
    offset += f.length;
    t.fields.push_back(f);
  }
  t.field_count = count;

  // Headers this layer cannot work with safely are refused rather than read
  // past their buffers.
  if (static_cast<size_t>(t.header_length) < kHeaderSize + kDescriptorSize * t.fields.size() + 1) {
    return fail(err::kNotDbase, NotDbase(t, " (", "Header length does not cover the field descriptors",
                              ") [USE/OpenDBF]"));
  }
  // After the loop, offset is one past the last field: fields of 10 and 5 bytes need a record
  // length of at least 16.
  if (t.record_length < 1 || static_cast<int>(t.record_length) < offset) {
    return fail(err::kNotDbase, NotDbase(t, " (", "Record length is smaller than its fields",
                              ") [USE/OpenDBF]"));
  }

  if (Switches().fix_rec_count) {
    // The count comes from the file size instead of the header: size 1000, header 97, record 20
    // gives 903 / 20 = 45, dropping a partial record and the end-of-file byte.
    int64_t body = size - t.header_length;
    t.record_count = body > 0 ? static_cast<int32_t>(std::min<int64_t>(
                                    body / t.record_length, std::numeric_limits<int32_t>::max()))
                              : 0;
  } else {
    // A count the file cannot hold would size reads and appends by a claim:
    // appends far past the end, a hole of blank records.
    const int64_t held = size > t.header_length ? (size - t.header_length) / t.record_length : 0;
    // The header count is read as uint32 and cast, so counts of 2^31 or more arrive negative and
    // are refused here.
    if (header_count < 0 || header_count > held) {
      return fail(err::kNotDbase, NotDbase(t, " (", "Record count is out of range", ") [USE/OpenDBF]"));
    }
    t.record_count = header_count;
  }
  // current is set to 1, but no record is loaded until the first read.
  t.record.assign(t.record_length, ' ');
  BuildValueLayout(t);
  if (t.record_count > 0) {
    t.current = 1;
    t.eof = t.bof = false;
  } else {
    t.current = 0;
    t.eof = t.bof = true;
  }
  return true;
}

bool CreateDBF(const std::string& name, const std::vector<DbfFieldSpec>& field_defs) {
  const std::string bad = "Invalid dBASE field definition [CreateDBF]";
  if (field_defs.empty() || field_defs.size() > static_cast<size_t>(kMaxFields)) {
    ReportError(err::kBadFieldType, bad);
    return false;
  }
  // At most 32 + 32 * 255 + 1 = 8193 bytes, which fits the 16-bit header length.
  size_t header_length = kHeaderSize + kDescriptorSize * field_defs.size() + 1;
  std::vector<uint8_t> head(header_length, 0);
  head.back() = kHeaderTerminator;
  Put16(head.data() + kHeaderLengthOffset, static_cast<uint16_t>(header_length));
  bool memo = false;
  size_t record_length = 1;
  for (size_t i = 0; i < field_defs.size(); ++i) {
    const DbfFieldSpec& s = field_defs[i];
    char type = static_cast<char>(AnsiUpper(static_cast<uint8_t>(s.type)));
    if (type != 'C' && type != 'D' && type != 'F' && type != 'L' && type != 'N' &&
        !TypeIsMemoLike(type)) {
      ReportError(err::kBadFieldType, bad);
      return false;
    }
    if (TypeIsMemoLike(type)) memo = true;
    // Names are trimmed, cut to 10 characters and uppercased; the descriptor bytes start zeroed,
    // so shorter names are NUL-padded.
    std::string fname = TrimText(s.name).substr(0, kMaxFieldName);
    for (char& c : fname) c = static_cast<char>(AnsiUpper(static_cast<uint8_t>(c)));
    if (fname.empty()) {
      ReportError(err::kBadFieldType, bad);
      return false;
    }
    int length;
    int decimals = 0;
    // Only C, F and N take the caller's length, and only F and N take decimals; D is fixed at 8
    // bytes, L at 1 and every memo-like type at kMemoFieldLength.
    if (type == 'C' || type == 'F' || type == 'N') {
      length = s.length;
      if (type != 'C') decimals = s.decimals;
    } else if (type == 'D') {
      length = 8;
    } else if (type == 'L') {
      length = 1;
    } else {
      length = kMemoFieldLength;
    }
    // A length or decimal count that does not fit its descriptor byte would
    // silently become another field.
    if (length < 1 || length > 255 || decimals < 0 || decimals > 255) {
      ReportError(err::kBadFieldType, bad);
      return false;
    }
    uint8_t* d = head.data() + kHeaderSize + i * kDescriptorSize;
    std::memcpy(d + kFieldNameOffset, fname.data(), fname.size());
    d[kFieldTypeOffset] = static_cast<uint8_t>(type);
    d[kFieldLengthOffset] = static_cast<uint8_t>(length);
    d[kFieldDecimalsOffset] = static_cast<uint8_t>(decimals);
    record_length += static_cast<size_t>(length);
  }
  if (record_length > 0xFFFF) {
    ReportError(err::kBadFieldType, bad);
    return false;
  }
  head[kVersionOffset] = memo ? kVersionMemo : kVersionPlain;
  Put16(head.data() + kRecordLengthOffset, static_cast<uint16_t>(record_length));

  std::string file_name = WithDefaultExtension(TrimText(name), "DBF");
  // A temporary table in the appended state lets CloseDbf stamp today's date and a count of 0,
  // write the end-of-file byte at header_length, and close the file.
  DbfTable t;
  t.file_name = file_name;
  t.path = file_name;
  int code = t.file.Open(file_name, SysFile::Mode::kCreateOrTruncate, true);
  if (code == 0) code = t.file.WriteAt(0, head.data(), head.size());
  if (code != 0) {
    t.file.Close();
    ReportError(code, "Error writing " + file_name + ". [CreateDbf]");
    return false;
  }
  std::memcpy(t.header, head.data(), kHeaderSize);
  t.header_length = static_cast<uint16_t>(header_length);
  t.record_length = static_cast<uint16_t>(record_length);
  t.has_memo = memo;
  t.state = kDbfAppended;
  t.record_count = 0;
  if (!CloseDbf(t)) return false;
  if (memo) {
    SysFile memo_file;
    std::string memo_name = ReplaceExtension(file_name, ".DBT");
    code = memo_file.Open(memo_name, SysFile::Mode::kCreateOrTruncate, true);
    if (code == 0) {
      // An empty memo file: the next free block is 1.
      uint8_t block[512] = {1};
      code = memo_file.WriteAt(0, block, sizeof block);
    }
    if (code != 0) {
      ReportError(code, "Error writing " + memo_name + ". [CreateDbf]");
      return false;
    }
  }
  return true;
}

// The record arrives in the program's code page; GetStoredRecord alone leaves it as stored.
bool GetDbfRecord(DbfTable& t, int32_t n) {
  if (!GetStoredRecord(t, n)) return false;
  RecordToProgramPage(t);
  return true;
}

void RecordToProgramPage(DbfTable& t) {
  const size_t len = t.record_length;
  // Byte 0, the deletion flag, is never translated.
  if (t.translate && len > 1) OemToAnsiBuffer(t.record.data() + 1, len - 1);
}

bool GetStoredRecord(DbfTable& t, int32_t n) {
  // Only records 1 through record_count can be read. eof and bof are cleared before the read, but
  // current changes only when the read succeeds.
  if (n < 1 || n > t.record_count) {
    ReportError(err::kBeyondRange, "Invalid record number = " + std::to_string(n) + " (" + t.file_name +
                         ")  [GetDbfRecord]");
    return false;
  }
  t.eof = t.bof = false;
  const int64_t offset = RecordOffset(t, n);
  const size_t len = t.record_length;
  size_t got = 0;
  int code = t.cache.Read(t.file, offset, t.record.data(), len, &got);
  if (code != 0 || got < len) {
    ReportError(code != 0 ? code : err::kUnexpectedEof, "File:  " + t.file_name + "  [GetDbfRecord]");
    return false;
  }
  t.current = n;
  return true;
}

bool PutDbfRecord(DbfTable& t, int32_t n) {
  // Any number past the end appends: with 5 records, n 9 writes record 6.
  bool append = n > t.record_count;
  if (append) n = t.record_count + 1;
  if (n < 1) {
    ReportError(err::kBeyondRange, "Invalid record number = " + std::to_string(n) + " (" + t.file_name +
                         ")  [GetDbfRecord]");
    return false;
  }
  const size_t len = t.record_length;
  const uint8_t* out = t.record.data();
  std::vector<uint8_t> oem;
  // Translation goes into a copy, so t.record stays in the program's code page; all-ASCII records
  // skip the copy.
  if (t.translate && len > 1 && HasHighBytes(t.record.data() + 1, len - 1)) {
    oem = t.record;
    AnsiToOemBuffer(oem.data() + 1, len - 1);
    out = oem.data();
  }
  const int64_t offset = RecordOffset(t, n);
  int code = t.file.WriteAt(offset, out, len);
  if (code != 0) {
    ReportError(code, "File:  " + t.file_name + " [Replace/Append/PutDbfRecord]");
    return false;
  }
  // Patching the cache keeps later reads of this record in step with the file.
  t.cache.Patch(offset, out, len);
  // The count grows only once the record is on file.
  if (append) t.record_count = n;
  t.current = n;
  // The appended state stays until the header is rewritten, so that the end-of-file byte is
  // written then.
  t.state = (append || t.state == kDbfAppended) ? kDbfAppended : kDbfHeaderDirty;
  return true;
}

bool PutDbfDeletionFlag(DbfTable& t, int32_t n) {
  // Only the flag byte is written; numbers past the end append exactly as in PutDbfRecord.
  bool append = n > t.record_count;
  if (append) n = t.record_count + 1;
  const int64_t offset = RecordOffset(t, n);
  int code = t.file.WriteAt(offset, t.record.data(), 1);
  if (code != 0) {
    ReportError(code, "File:  " + t.file_name + " [DeleteRec/RecallRec]");
    return false;
  }
  t.cache.Patch(offset, t.record.data(), 1);
  if (append) t.record_count = n;
  t.state = (append || t.state == kDbfAppended) ? kDbfAppended : kDbfHeaderDirty;
  return true;
}

bool RewriteDbfHeader(DbfTable& t, std::string_view where) {
  // A clean table returns at once without touching the file.
  if (t.state != kDbfHeaderDirty && t.state != kDbfAppended) return true;
  auto fail = [&t, where](int code) {
    ReportError(code, "File:  " + t.file_name + " [" + std::string(where) + "]");
    return false;
  };
  size_t got = 0;
  uint8_t preserved[kPreservedSize];
  int code = t.file.ReadAt(kPreservedOffset, preserved, kPreservedSize, &got);
  if (code != 0) return fail(code);
  // On a short read the held bytes 16-27 are written back unchanged.
  if (got == kPreservedSize) std::memcpy(t.header + kPreservedOffset, preserved, kPreservedSize);
  const Ymd today = StampHeader(t.header, t.record_count);
  code = t.file.WriteAt(0, t.header, kHeaderSize);
  if (code != 0) return fail(code);
  t.date_text = DateText(today);
  if (t.state == kDbfAppended) {
    // Just past the last record: 6 records, header 97, length 20 put it at 97 + 6 * 20 = 217.
    const int64_t end = RecordOffset(t, t.record_count + 1);
    const uint8_t eof_byte = kEndOfFile;
    code = t.file.WriteAt(end, &eof_byte, 1);
    if (code != 0) return fail(code);
    t.cache.Patch(end, &eof_byte, 1);
  }
  t.state = kDbfClean;
  return true;
}

// The file is cut after record count, and the end-of-file byte goes at that point. The cache is
// cleared even on failure, while record_count and state change only on success; the appended state
// makes the next rewrite stamp the new count.
bool TruncateDbfRecords(DbfTable& t, int32_t count, std::string_view where) {
  const int64_t end = RecordOffset(t, count + 1);
  int code = t.file.Truncate(end);
  const uint8_t eof_byte = kEndOfFile;
  if (code == 0) code = t.file.WriteAt(end, &eof_byte, 1);
  t.cache.Clear();
  if (code != 0) {
    ReportError(code, std::string(where));
    return false;
  }
  t.record_count = count;
  t.state = kDbfAppended;
  return true;
}

bool CompactDbf(DbfTable& t, const std::string& where) {
  // On any failure the temporary file is closed and deleted, and the table file is left as it was.
  const std::string temp = t.path + ".pack";
  SysFile out;
  int code = out.Open(temp, SysFile::Mode::kCreateOrTruncate, true);
  auto fail = [&](int c) {
    out.Close();
    ::unlink(temp.c_str());
    ReportError(c, where);
    return false;
  };
  if (code != 0) return fail(code);
  // The header as held, with the descriptors and bytes 16-27 as on disk.
  std::vector<uint8_t> head(t.header_length);
  size_t got = 0;
  code = t.file.ReadAt(0, head.data(), head.size(), &got);
  if (code == 0 && got < head.size()) code = err::kUnexpectedEof;
  if (code != 0) return fail(code);
  uint8_t preserved[kPreservedSize];
  // The order matters: the disk's bytes 16-27 are saved, the held 32-byte header is laid over the
  // disk copy, and then the saved bytes are put back, so only the descriptors and those bytes come
  // from disk.
  std::memcpy(preserved, head.data() + kPreservedOffset, kPreservedSize);
  std::memcpy(head.data(), t.header, kHeaderSize);
  std::memcpy(head.data() + kPreservedOffset, preserved, kPreservedSize);
  const size_t len = t.record_length;
  // Records go in large writes.
  constexpr size_t kChunkBytes = 256 * 1024;
  std::vector<uint8_t> chunk;
  int64_t at = t.header_length;
  int32_t kept = 0;
  std::vector<uint8_t> record(len);
  for (int32_t n = 1; n <= t.record_count; ++n) {
    // Records are copied raw, with no code-page translation; those flagged deleted are skipped.
    code = t.cache.Read(t.file, RecordOffset(t, n), record.data(), len, &got);
    if (code == 0 && got < len) code = err::kUnexpectedEof;
    if (code != 0) return fail(code);
    if (record[0] == kDeletedFlag) continue;
    ++kept;
    chunk.insert(chunk.end(), record.begin(), record.end());
    // A chunk is written once it reaches kChunkBytes, and the remainder after the loop.
    if (chunk.size() >= kChunkBytes) {
      code = out.WriteAt(at, chunk.data(), chunk.size());
      if (code != 0) return fail(code);
      at += static_cast<int64_t>(chunk.size());
      chunk.clear();
    }
  }
  if (!chunk.empty()) {
    code = out.WriteAt(at, chunk.data(), chunk.size());
    if (code != 0) return fail(code);
    at += static_cast<int64_t>(chunk.size());
  }
  const uint8_t eof_byte = kEndOfFile;
  code = out.WriteAt(at, &eof_byte, 1);
  if (code != 0) return fail(code);
  // The header is written last, with the kept count, and synced before the rename replaces the
  // table.
  const Ymd today = StampHeader(head.data(), kept);
  code = out.WriteAt(0, head.data(), head.size());
  if (code == 0) code = out.Sync();
  if (code != 0) return fail(code);
  if (std::rename(temp.c_str(), t.path.c_str()) != 0) return fail(SystemErrorCode(errno));
  out.Close();
  // The old file is gone; its lock goes with it.
  code = t.file.Open(t.path, SysFile::Mode::kOpenExisting, true);
  t.cache.Clear();
  if (code != 0) {
    ReportError(code, where);
    return false;
  }
  std::memcpy(t.header, head.data(), kHeaderSize);
  t.date_text = DateText(today);
  t.record_count = kept;
  t.state = kDbfClean;
  return true;
}

bool FlushDbf(DbfTable& t) {
  // Only a header-dirty or appended table is rewritten and synced.
  if (t.state != kDbfHeaderDirty && t.state != kDbfAppended) return true;
  if (!RewriteDbfHeader(t, "FlushDbf")) return false;
  int code = t.file.Sync();
  if (code != 0) {
    ReportError(code, "Unable to flush file [FlushFile]");
    return false;
  }
  return true;
}

bool CloseDbf(DbfTable& t) {
  if (!t.is_open()) {
    ResetTable(t);
    return true;
  }
  std::string where = "CloseDbf(" + t.file_name + ")";
  // A header rewrite failure is reported inside RewriteDbfHeader, so a close error is reported
  // only when the rewrite succeeded; the file is closed and the table reset either way.
  bool ok = RewriteDbfHeader(t, where);
  int code = t.file.Close();
  ResetTable(t);
  if (ok && code != 0) {
    ReportError(code, "File:  " + t.file_name + " [" + where + "]");
    return false;
  }
  return ok;
}

void SetProductionIndexFlag(DbfTable& t, bool on) {
  // Only the held header changes here; it reaches the disk at the next rewrite. An appended table
  // is not moved to header-dirty, so its end-of-file byte is still written.
  uint8_t v = on ? 1 : 0;
  if (t.header[kProductionIndexOffset] == v) return;
  t.header[kProductionIndexOffset] = v;
  if (t.state == kDbfClean) t.state = kDbfHeaderDirty;
}

bool ProductionIndexFlag(const DbfTable& t) { return t.header[kProductionIndexOffset] != 0; }

void ScatterRecord(DbfTable& t) {
  // Slot 0 of values gets 1 for a record flagged deleted, otherwise 0.
  t.values[0] = t.record[0] == kDeletedFlag ? 1 : 0;
  for (int n = 1; n <= t.field_count; ++n) ScatterField(t, n);
}

void ScatterFields(DbfTable& t, const std::vector<int>& fields) {
  t.values[0] = t.record[0] == kDeletedFlag ? 1 : 0;
  for (int n : fields) {
    // Field numbers out of range are skipped without an error.
    if (n >= 1 && n <= t.field_count) ScatterField(t, n);
  }
}

void ScatterField(DbfTable& t, int n) {
  const uint8_t* rec = t.record.data();
  const DbfFieldDef& f = t.field(n);
  uint8_t* v = fv::At(t, n);
  const uint8_t* p = rec + f.offset;
  switch (f.type) {
    case 'C':
      // The length byte is the full field length, so trailing blanks are kept in the value.
      v[0] = f.length;
      CopyFieldBytes(v + 1, p, f.length);
      break;
    case 'N':
    case 'F': {
      int32_t whole;
      // For a field with 2 decimals, "  12.50" is stored as the double 12.5; with 0 decimals, "
      // 3.7" fails the fast path on the '.', is parsed as 3.7 and stored as 3.
      if (f.decimals == 0 && ParseBlankPaddedInt(p, f.length, whole)) {
        std::memcpy(v, &whole, sizeof whole);
        break;
      }
      double d = ParseNumber(TrimmedField(t, f));
      if (f.decimals > 0) {
        std::memcpy(v, &d, sizeof d);
      } else {
        int32_t i = ToInt32(d);
        std::memcpy(v, &i, sizeof i);
      }
      break;
    }
    case 'L': {
      uint8_t c = f.length > 0 ? p[0] : ' ';
      // Only T, t, Y or y give true; '?' or a blank give false.
      v[0] = (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 1 : 0;
      break;
    }
    case 'D': {
      char stored[8];
      // The date is padded to 8 bytes with spaces before conversion when the field is shorter.
      size_t n8 = std::min<size_t>(f.length, 8);
      std::memset(stored, ' ', 8);
      std::memcpy(stored, p, n8);
      fv::SetTextAt(v, f, StoredDateToText(std::string_view(stored, 8)));
      break;
    }
    case 'M': {
      // A blank memo field gives block 0.
      int32_t i = ToInt32(ParseNumber(TrimmedField(t, f)));
      std::memcpy(v, &i, sizeof i);
      break;
    }
    default:
      break;
  }
}

void FormatFieldNumber(double value, int width, int decimals, char* out) {
  char buf[FixedTextCapacity(255)];
  size_t len = sizeof buf;  // too wide: all '*'
  // Non-finite values or decimals outside 0..255 keep len at sizeof buf so that the field fills
  // with stars.
  if (std::isfinite(value) && decimals >= 0 && decimals <= 255) {
    len = FixedPointText(value, decimals, buf);
  }
  PutRightAligned(reinterpret_cast<uint8_t*>(out), static_cast<size_t>(width), buf, len);
}

void GatherRecord(DbfTable& t) {
  uint8_t* rec = t.record.data();
  rec[0] = t.values[0] ? kDeletedFlag : kLiveFlag;
  char buf[512];
  for (int n = 1; n <= t.field_count; ++n) {
    const DbfFieldDef& f = t.field(n);
    const uint8_t* v = fv::At(t, n);
    uint8_t* p = rec + f.offset;
    switch (f.type) {
      case 'C': {
        // Text longer than the field is cut, and shorter text is padded with blanks.
        size_t len = std::min<size_t>(v[0], f.length);
        CopyFieldBytes(p, v + 1, len);
        FillBlanks(p + len, f.length - len);
        break;
      }
      case 'N':
      case 'F': {
        if (f.decimals > 0) {
          double d;
          std::memcpy(&d, v, sizeof d);
          FormatFieldNumber(d, f.length, f.decimals, reinterpret_cast<char*>(p));
        } else {
          int32_t i;
          std::memcpy(&i, v, sizeof i);
          // -42 in a field 5 wide becomes "  -42"; 123456 in that field becomes "*****".
          auto r = std::to_chars(buf, buf + sizeof buf, i);
          PutRightAligned(p, f.length, buf, static_cast<size_t>(r.ptr - buf));
        }
        break;
      }
      case 'L':
        if (f.length > 0) {
          p[0] = v[0] ? 'T' : 'F';
          std::memset(p + 1, ' ', f.length - 1);
        }
        break;
      case 'D': {
        size_t len = std::min<size_t>(f.length, 8);
        // The field's current stored bytes are passed along with the text.
        std::string stored =
            TextToStoredDate(fv::Text(t, n), std::string_view(reinterpret_cast<char*>(p), len));
        std::memcpy(p, stored.data(), len);
        std::memset(p + len, ' ', f.length - len);
        break;
      }
      case 'M': {
        int32_t i;
        std::memcpy(&i, v, sizeof i);
        // Block 0 is written as a blank field.
        if (i == 0) {
          std::memset(p, ' ', f.length);
        } else {
          int len = std::snprintf(buf, sizeof buf, "%d", i);
          PutRightAligned(p, f.length, buf, static_cast<size_t>(len));
        }
        break;
      }
      default:
        break;
    }
  }
}

namespace {

bool CheckFieldNumber(const DbfTable& t, int n, const char* query, bool allow_zero) {
  // allow_zero lets FieldAddress reach slot 0, the deletion flag.
  if ((n == 0 && allow_zero) || (n >= 1 && n <= t.field_count)) return true;
  ReportError(err::kInvalidParameter, std::string("Invalid field number. [") + query + "(" + std::to_string(n) +
                       ")]");
  return false;
}

}  // namespace

std::string Field(const DbfTable& t, int n) {
  if (!CheckFieldNumber(t, n, "Field", false)) return {};
  return std::string(t.field(n).Name());
}

char FieldType(const DbfTable& t, int n) {
  if (!CheckFieldNumber(t, n, "FieldType", false)) return ' ';
  return t.field(n).type;
}

int FieldLen(const DbfTable& t, int n) {
  if (!CheckFieldNumber(t, n, "FieldLen", false)) return 0;
  const DbfFieldDef& f = t.field(n);
  // A date field reports its display width, 10 or 8 by the century setting, not its 8 stored
  // bytes.
  if (f.type == 'D') return CurrentDateForm().century ? 10 : 8;
  return f.length;
}

int FieldDec(const DbfTable& t, int n) {
  if (!CheckFieldNumber(t, n, "FieldDec", false)) return 0;
  return t.field(n).decimals;
}

uint8_t* FieldAddress(DbfTable& t, int n) {
  if (!CheckFieldNumber(t, n, "FieldAddress", true)) return nullptr;
  // The pointer addresses t.values and is valid until the table is reset or reopened.
  return fv::At(t, n);
}

int FieldNo(const DbfTable& t, std::string_view name) {
  // Names are cut to 10 characters, trailing spaces are removed and the rest uppercased, which
  // matches how OpenDbf stores them; leading spaces are kept, and 0 means no field matches.
  name = name.substr(0, dbf::kMaxFieldName);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  char upper[dbf::kMaxFieldName];
  for (size_t i = 0; i < name.size(); ++i) {
    upper[i] = static_cast<char>(AnsiUpper(static_cast<uint8_t>(name[i])));
  }
  std::string_view key(upper, name.size());
  for (int n = 1; n <= t.field_count; ++n) {
    if (t.field(n).Name() == key) return n;
  }
  return 0;
}

namespace fv {

size_t TextCapacity(const DbfFieldDef& f) {
  if (f.type == 'C') return f.length;
  // A date value holds up to 10 characters even though 8 bytes are stored.
  if (f.type == 'D') return kMaxDateText;
  return 0;
}

void SetTextAt(uint8_t* p, const DbfFieldDef& f, std::string_view text) {
  // Text past the capacity is dropped; for types without text the capacity is 0, so only a zero
  // length byte is written.
  size_t len = std::min(text.size(), TextCapacity(f));
  p[0] = static_cast<uint8_t>(len);
  std::memcpy(p + 1, text.data(), len);
}

namespace {
// This matches the 8-byte slot case in FieldValueSize.
bool KeepsDouble(const DbfFieldDef& f) { return (f.type == 'N' || f.type == 'F') && f.decimals > 0; }
}  // namespace

double NumberAt(const uint8_t* p, const DbfFieldDef& f) {
  return KeepsDouble(f) ? DoubleAt(p) : IntAt(p);
}

void SetNumberAt(uint8_t* p, const DbfFieldDef& f, double v) {
  if (KeepsDouble(f)) {
    std::memcpy(p, &v, sizeof v);
  } else {
    // Integer slots truncate toward zero and then saturate: -2.9 becomes -2.
    SetIntAt(p, ToInt32(std::trunc(v)));
  }
}

}  // namespace fv

}  // namespace sv
