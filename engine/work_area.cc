/*
 * Keeps the engine's numbered work areas, each holding one open table with its record pointer,
 * buffers, filter, index and locks, and runs the table commands on the current one. Select chooses
 * the current slot and Use opens a table into it. GoTop, GoBottom and Skip move through records in
 * natural order or, when an index gives an order, through the index hooks, passing over records
 * hidden by the deleted switch or the filter. Edits go from the value buffer into the record bytes
 * and then to file, and the index learns of them through its hooks, each checked for presence
 * before use.
 */
#include "engine/work_area.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/dates.h"
#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/error_codes.h"
#include "engine/hooks.h"
#include "support/file_names.h"
#include "support/numbers.h"
#include "support/sysfile.h"
#include "support/text.h"

namespace sv {
namespace {

// Slot kAppendFromArea is valid besides 1 to kWorkAreaCount. It holds AppendFrom's temporary
// source, and Select never chooses it.
bool ValidSlot(int n) { return (n >= 1 && n <= kWorkAreaCount) || n == kAppendFromArea; }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Natural record order is used unless an index is open and its ordered hook reports an order.
bool Ordered(const WorkArea& a) {
  return a.index != nullptr && IdxHooks().ordered != nullptr && IdxHooks().ordered(a);
}

// Reads record n into the record bytes and unpacks them into the value buffer, overwriting unsaved
// edits there.
bool ReadAndScatter(WorkArea& a, int32_t n) {
  if (!GetDbfRecord(a, n)) return false;
  ScatterRecord(a);
  return true;
}

// Folds ASCII letters only: file names are bytes of the file system.
std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The engine's full form of a table name: upper case, full path, extension.
std::string TableNameOf(std::string_view name) {
  // " cust " becomes the full path of CUST with DBF as the default extension.
  return WithDefaultExtension(FullPathOf(UpperAscii(TrimText(name))), "DBF");
}

// Releases the index, locks, swap buffer and filter before closing the file and freeing the slot.
// An empty slot is left alone.
void CloseArea(int n) {
  std::unique_ptr<WorkArea>& slot = Engine().areas[n];
  if (!slot) return;
  WorkArea& a = *slot;
  if (a.index != nullptr && IdxHooks().close != nullptr) IdxHooks().close(a);
  a.lock_state = kNoLock;
  a.locked_records.clear();
  a.swap.clear();
  if (a.filter != nullptr && ExprHooks().release != nullptr) {
    ExprHooks().release(a.filter);
    a.filter = nullptr;
  }
  CloseDbf(a);
  slot.reset();
}

// Steps from the current record one visible record forward (direction +1)
// or backward (-1) in the active order. False when an end was hit.
bool StepOnce(WorkArea& a, int direction) {
  // Through an index, a next that returns 0 or the same record, or that stands at the end, counts
  // as hitting the end. In natural order the step is current ± 1, so forward from record 5 of 5
  // gives 6 and false.
  if (Ordered(a)) {
    int32_t was = a.current;
    int32_t r;
    if (direction > 0) {
      r = IdxHooks().next(a);
      if (r == 0 || r == was || IdxHooks().at_end(a)) return false;
    } else {
      // Past the end the order still stands on its last key, which is the
      // record before the end.
      r = was > a.record_count ? IdxHooks().last(a) : IdxHooks().prior(a);
      // Backward from a real record, 0, no move, a number past the file, or standing at the start
      // all end the walk. From past the end, only 0 or a number past the file do.
      if (r == 0 || (r == was && was <= a.record_count) || r > a.record_count ||
          (was <= a.record_count && IdxHooks().at_start(a))) {
        return false;
      }
    }
    if (r < 1 || r > a.record_count) return false;
    return ReadAndScatter(a, r);
  }
  int32_t r = a.current + direction;
  if (r < 1 || r > a.record_count) return false;
  return ReadAndScatter(a, r);
}

}  // namespace

WorkArea::~WorkArea() {
  if (index != nullptr && IdxHooks().close != nullptr) IdxHooks().close(*this);
  if (filter != nullptr && ExprHooks().release != nullptr) ExprHooks().release(filter);
  filter = nullptr;
}

WorkArea* Area(int n) { return ValidSlot(n) ? Engine().areas[n].get() : nullptr; }
int CurrentAreaNumber() { return Engine().current; }
// Clearing first makes each command's error code its own. With no table in the current slot,
// kNoDatabase is reported and null returned.
WorkArea* RequireArea(const char* command) {
  ClearLastError();
  WorkArea* a = CurrentArea();
  if (a == nullptr) {
    ReportError(err::kNoDatabase, std::string("No database in use [") + command +
                                      "]  WorkArea = " + std::to_string(Engine().current));
  }
  return a;
}

WorkArea* CurrentArea() { return Area(Engine().current); }

// The deletion flag counts only while hide_deleted is on. Then the filter decides, and without an
// admits hook every record passes.
bool RecordVisible(WorkArea& a) {
  if (Switches().hide_deleted && !a.record.empty() && a.record[0] == dbf::kDeletedFlag) {
    return false;
  }
  if (a.filter != nullptr && ExprHooks().admits != nullptr) return ExprHooks().admits(a.filter);
  return true;
}

// Byte 0, the deletion flag, is blanked as well, and the values are unpacked from the blank record
// so both buffers agree.
void BlankBuffers(WorkArea& a) {
  std::fill(a.record.begin(), a.record.end(), static_cast<uint8_t>(' '));
  ScatterRecord(a);
}

void GoPastEnd(WorkArea& a) {
  BlankBuffers(a);
  a.current = a.record_count + 1;
  a.eof = a.bof = true;
}

// Select(0) takes the lowest empty slot. Any other number in range is chosen whether or not a
// table is open there.
bool Select(int n) {
  ClearLastError();
  if (n == 0) {
    for (int i = 1; i <= kWorkAreaCount; ++i) {
      if (!Engine().areas[i]) {
        Engine().current = i;
        return true;
      }
    }
    ReportError(err::kInvalidParameter, "No free workarea available [Select(0)]");
    return false;
  }
  if (n < 1 || n > kWorkAreaCount) {
    ReportError(err::kInvalidParameter, "Invalid workarea selected = [Select(" + std::to_string(n) + ")]");
    return false;
  }
  Engine().current = n;
  return true;
}

// The current slot is closed first, so Use("") just closes it. "cust alias c1" gives table CUST
// and alias C1. Without ALIAS the alias is the base name, here CUST. Aliases are cut to kMaxAlias
// characters.
bool Use(std::string_view command) {
  ClearLastError();
  CloseArea(Engine().current);
  std::string text = TrimText(command);
  if (text.empty()) return true;
  text = UpperAscii(text) + " ";
  EraseWord(" EXCLUSIVE", text);
  std::string alias;
  size_t alias_pos = text.find(" ALIAS ");
  if (alias_pos != std::string::npos) {
    std::string rest = TrimText(text.substr(alias_pos + 7));
    alias = rest.substr(0, std::min(rest.find(' '), rest.size()));
    if (alias.size() > kMaxAlias) alias.resize(kMaxAlias);
    text.resize(alias_pos);
  }
  std::string name = TableNameOf(text);
  if (alias.empty()) alias = UpperAscii(BaseNameOf(name));

  auto area = std::make_unique<WorkArea>();
  area->number = Engine().current;
  // Shared use is never offered: every table is opened for exclusive use.
  area->exclusive_use = true;
  // On failure the slot stays empty, since it was closed above and the new area is not stored.
  if (!OpenDbf(*area, name, Switches().oem_language)) return false;
  area->alias = alias;
  WorkArea& a = *area;
  Engine().areas[Engine().current] = std::move(area);

  // A duplicate alias is reported, but the table stays open and Use returns true.
  for (int i = 1; i <= kWorkAreaCount; ++i) {
    if (i != Engine().current && Engine().areas[i] && Engine().areas[i]->alias == alias) {
      ReportError(err::kInvalidParameter, "Alias name " + Quoted(alias) + " already in use. [USE]");
      break;
    }
  }
  if (a.record_count < 1) {
    std::fill(a.values.begin(), a.values.end(), static_cast<uint8_t>(0));
    BlankBuffers(a);
    a.eof = a.bof = true;
  } else {
    GoTop();
  }
  // The swap buffer matches the value buffer in size, so ReplaceRecord can save edits in it.
  a.swap.assign(a.values.size(), 0);
  return true;
}

// An empty table is left as it is. The start is record 1 or the index's first record, and a first
// record outside the file puts the area past the end. From there invisible records are stepped
// over; running out of records also leaves the area past the end unless an error stopped it.
void GoTop() {
  WorkArea* ap = RequireArea("GoTop");
  if (ap == nullptr) return;
  WorkArea& a = *ap;
  if (a.record_count == 0) return;
  int32_t first = 1;
  if (Ordered(a)) {
    first = IdxHooks().first(a);
    if (first < 1 || first > a.record_count) {
      GoPastEnd(a);
      return;
    }
  }
  if (!ReadAndScatter(a, first)) return;
  while (!RecordVisible(a) && !a.eof && LastErrorCode() == 0) {
    if (!StepOnce(a, +1)) {
      if (LastErrorCode() == 0) GoPastEnd(a);
      return;
    }
  }
}

// Mirrors GoTop, starting from the last record or the index's last and stepping backward.
void GoBottom() {
  WorkArea* ap = RequireArea("GoBottom");
  if (ap == nullptr) return;
  WorkArea& a = *ap;
  if (a.record_count == 0) return;
  int32_t last = a.record_count;
  if (Ordered(a)) {
    last = IdxHooks().last(a);
    if (last < 1 || last > a.record_count) {
      GoPastEnd(a);
      return;
    }
  }
  if (!ReadAndScatter(a, last)) return;
  while (!RecordVisible(a) && !a.eof && LastErrorCode() == 0) {
    if (!StepOnce(a, -1)) {
      if (LastErrorCode() == 0) GoPastEnd(a);
      return;
    }
  }
}

// Skip(0) rereads the current record, or blanks the buffers at the end. Only visible records
// count: with record 3 hidden, Skip(2) from record 2 passes 3 and 4 and stops at 5. Moving forward
// from the end, or on an empty table, is an error. Moving backward from the beginning does
// nothing.
void Skip(int32_t n) {
  WorkArea* ap = RequireArea("SKIP()");
  if (ap == nullptr) return;
  WorkArea& a = *ap;
  if (n == 0) {
    if (a.eof || a.record_count == 0) {
      BlankBuffers(a);
    } else {
      ReadAndScatter(a, a.current);
    }
    return;
  }
  if (n > 0 && a.eof) {
    ReportError(err::kBeyondRange, "Database " + Quoted(a.file_name) + " is past EOF. [SKIP]");
    return;
  }
  if (a.record_count == 0) {
    a.eof = a.bof = true;
    ReportError(err::kBeyondRange, "Database " + Quoted(a.file_name) + " is empty. [SKIP]");
    return;
  }
  if (n < 0 && a.bof) return;
  a.eof = a.bof = false;
  const int direction = n > 0 ? 1 : -1;
  // Widened so that negating the most negative 32-bit count cannot overflow.
  int64_t remaining = n > 0 ? static_cast<int64_t>(n) : -static_cast<int64_t>(n);
  bool hit_end = false;
  while (remaining > 0) {
    if (!StepOnce(a, direction)) {
      if (LastErrorCode() != 0) return;
      hit_end = true;
      break;
    }
    if (LastErrorCode() != 0) return;
    if (RecordVisible(a)) --remaining;
  }
  // Running off the end leaves the area one past the last record with only eof set. Running off
  // the start calls GoTop and then sets bof.
  if (!hit_end) return;
  if (direction > 0) {
    BlankBuffers(a);
    a.current = a.record_count + 1;
    a.eof = true;
    a.bof = false;
  } else {
    GoTop();
    a.bof = true;
  }
}

// A number in range is read whatever its visibility, and the index is moved to it. Out of range,
// the pointer goes past the end with eof set, the buffers keep their contents and kBeyondRange is
// reported. An empty table gets both flags and blank buffers.
void Go(int32_t n) {
  WorkArea* ap = RequireArea("GO()");
  if (ap == nullptr) return;
  WorkArea& a = *ap;
  auto report = [&a, n] {
    ReportError(err::kBeyondRange, "Invalid record number = " + std::to_string(n) + " Database " +
                         Quoted(a.file_name) + " [GO]");
  };
  if (a.record_count == 0) {
    a.eof = a.bof = true;
    BlankBuffers(a);
    report();
    return;
  }
  if (n >= 1 && n <= a.record_count) {
    a.eof = a.bof = false;
    if (!ReadAndScatter(a, n)) return;
    if (a.index != nullptr && IdxHooks().sync != nullptr) IdxHooks().sync(a);
    return;
  }
  a.current = a.record_count + 1;
  a.eof = true;
  report();
}

// A pointer beyond the last record sets eof here. An ordered index standing at its end also counts
// as the end.
bool dEOF() {
  WorkArea* ap = RequireArea("dEOF");
  if (ap == nullptr) return true;
  WorkArea& a = *ap;
  if (a.current > a.record_count) a.eof = true;
  return a.eof || (Ordered(a) && IdxHooks().at_end(a));
}

bool dBOF() {
  WorkArea* ap = RequireArea("dBOF");
  if (ap == nullptr) return true;
  WorkArea& a = *ap;
  return a.bof || (Ordered(a) && IdxHooks().at_start(a));
}

int32_t RecNo() {
  WorkArea* a = RequireArea("RecNo");
  return a == nullptr ? 0 : a->current;
}

int32_t RecCount() {
  WorkArea* a = RequireArea("RecCount");
  return a == nullptr ? 0 : a->record_count;
}

bool Deleted() {
  WorkArea* a = RequireArea("Deleted");
  return a != nullptr && fv::Deleted(*a);
}

void ClearRecord() {
  WorkArea* a = RequireArea("ClearRecord");
  if (a != nullptr) BlankBuffers(*a);
}

// The value buffer is packed into the record bytes, written as record count + 1, unpacked again,
// and its key handed to the index.
void Append() {
  WorkArea* ap = RequireArea("Append");
  if (ap == nullptr) return;
  WorkArea& a = *ap;
  GatherRecord(a);
  if (!PutDbfRecord(a, a.record_count + 1)) return;
  ScatterRecord(a);
  if (a.index != nullptr && IdxHooks().append_key != nullptr) IdxHooks().append_key(a);
  a.eof = a.bof = false;
}

namespace {

// Refuses a pointer at or before 0 or past the last record. With maintenance on, the edits are
// saved in swap and the record reread so the hooks see the keys on file. The edits are then
// restored, written and the keys compared.
void ReplaceRecord(const char* command) {
  WorkArea* ap = RequireArea(command);
  if (ap == nullptr) return;
  WorkArea& a = *ap;
  if (a.current <= 0) {
    ReportError(err::kBeyondRange, "Database " + Quoted(a.file_name) + " is empty. [REPLACE]");
    return;
  }
  if (a.current > a.record_count) {
    ReportError(err::kBeyondRange, "Database " + Quoted(a.file_name) + " is at EOF. [REPLACE]");
    return;
  }
  const bool maintain = Switches().index_maintenance && a.index != nullptr;
  if (maintain) {
    // The tags need the keys of the record as it is on file.
    a.swap = a.values;
    if (!ReadAndScatter(a, a.current)) return;
    if (IdxHooks().note_old_keys != nullptr) IdxHooks().note_old_keys(a);
    a.values = a.swap;
  }
  GatherRecord(a);
  if (!PutDbfRecord(a, a.current)) return;
  ScatterRecord(a);
  if (maintain && IdxHooks().compare_keys != nullptr) IdxHooks().compare_keys(a);
}

}  // namespace

void Replace() { ReplaceRecord("Replace"); }

// Index maintenance is off for just this call, and errors still name Replace.
void ReplaceNoUpdate() {
  bool was = Switches().index_maintenance;
  Switches().index_maintenance = false;
  ReplaceRecord("Replace");
  Switches().index_maintenance = was;
}

// Does nothing outside 1 to the record count. The flag is set in both the value buffer and record
// byte 0, and only the flag is written to file.
void DeleteRec() {
  WorkArea* ap = RequireArea("DeleteRec");
  if (ap == nullptr) return;
  WorkArea& a = *ap;
  if (a.current < 1 || a.current > a.record_count) return;
  fv::SetDeleted(a, true);
  a.record[0] = dbf::kDeletedFlag;
  PutDbfDeletionFlag(a, a.current);
}

// A pointer out of range is reported here, whereas DeleteRec passes over it silently.
void RecallRec() {
  WorkArea* ap = RequireArea("RecallRec");
  if (ap == nullptr) return;
  WorkArea& a = *ap;
  if (a.current < 1 || a.current > a.record_count) {
    ReportError(err::kInvalidOperation, a.file_name + " at EOF [RecallRec]");
    return;
  }
  fv::SetDeleted(a, false);
  a.record[0] = dbf::kLiveFlag;
  PutDbfDeletionFlag(a, a.current);
}

void FlushDbf() {
  WorkArea* a = RequireArea("FlushDbf");
  if (a == nullptr) return;
  if (!FlushDbf(static_cast<DbfTable&>(*a))) return;
  // The index keeps its nodes in memory: on disk it would otherwise lack
  // every key added since it was opened.
  if (a->index != nullptr && IdxHooks().flush != nullptr) IdxHooks().flush(*a);
}

// An empty table needs nothing. After compacting, the pointer is on record 1; with no records
// left, current is 0 and both flags are set. The index is rebuilt either way.
bool Pack() {
  WorkArea* ap = RequireArea("Pack");
  if (ap == nullptr) return false;
  WorkArea& a = *ap;
  if (a.record_count == 0) return true;
  // Records moved in place would be there twice after a failure half-way.
  if (!CompactDbf(a, "File:  " + a.file_name + " [Pack]")) return false;
  const int32_t kept = a.record_count;
  if (kept == 0) {
    BlankBuffers(a);
    a.eof = a.bof = true;
    a.current = 0;
  } else {
    if (!ReadAndScatter(a, 1)) return false;
    a.current = 1;
    a.eof = a.bof = false;
  }
  if (a.index != nullptr && IdxHooks().reindex != nullptr) IdxHooks().reindex(a);
  return LastErrorCode() == 0;
}

// All records are cut off and the header rewritten. The buffers are blanked, both flags set and
// the index rebuilt. The result is true only when no error is pending.
bool Zap() {
  WorkArea* ap = RequireArea("Zap");
  if (ap == nullptr) return false;
  WorkArea& a = *ap;
  if (!TruncateDbfRecords(a, 0, "Error zapping " + a.file_name)) return false;
  if (!RewriteDbfHeader(a, "Zap")) return false;
  BlankBuffers(a);
  a.eof = a.bof = true;
  if (a.index != nullptr && IdxHooks().reindex != nullptr) IdxHooks().reindex(a);
  return LastErrorCode() == 0;
}

namespace {


bool IsNumeric(char t) { return t == 'N' || t == 'F'; }

// One mapped field from the source's value buffer into the target's.
void ConvertField(const WorkArea& src, int sn, WorkArea& dst, int dn) {
  // Converts by type pair. Into C come text from C or D, numbers formatted at the target width
  // with the source's decimals, and logicals as T or F. Into N or F come parsed C text, read as a
  // float only when the target has decimals, or the number itself. Into L, true comes only from a
  // true logical. Into D come D values and C text that parses to a date. Other pairs, memo sources
  // included, leave the blanked target as it is.
  const DbfFieldDef& s = src.field(sn);
  const DbfFieldDef& d = dst.field(dn);
  char st = s.type;
  char dt = d.type;
  if (dt == 'C') {
    if (st == 'C' || st == 'D') {
      std::string_view text = fv::Text(src, sn);
      // A date goes without century digits when the target is shorter than the source's date text
      // and centuries are shown. The date form is changed for DtoC only and then restored.
      if (st == 'D' && d.length < FieldValueSize(s) - 1 && CurrentDateForm().century) {
        // Without two year digits.
        double day = CtoD(text);
        Ymd ymd;
        std::string shown(text);
        if (YmdFromDay(day, ymd)) {
          DateForm form = CurrentDateForm();
          SetDateForm(DateForm{form.code, false});
          shown = DtoC(day);
          SetDateForm(form);
        }
        fv::SetText(dst, dn, shown);
      } else {
        fv::SetText(dst, dn, text);
      }
    } else if (IsNumeric(st)) {
      std::string text(d.length, ' ');
      FormatFieldNumber(fv::Number(src, sn), d.length, s.decimals, text.data());
      fv::SetText(dst, dn, text);
    } else if (st == 'L') {
      fv::SetText(dst, dn, fv::Bool(src, sn) ? "T" : "F");
    }
  } else if (IsNumeric(dt)) {
    if (st == 'C') {
      std::string text(fv::Text(src, sn));
      fv::SetNumber(dst, dn, d.decimals > 0 ? TextToFloat(text) : TextToLong(text));
    } else if (IsNumeric(st)) {
      fv::SetNumber(dst, dn, fv::Number(src, sn));
    }
  } else if (dt == 'L') {
    fv::SetBool(dst, dn, st == 'L' && fv::Bool(src, sn));
  } else if (dt == 'D') {
    if (st == 'D') {
      // The stored digits go along, so a two-digit date text keeps its century.
      std::memcpy(dst.record.data() + d.offset, src.record.data() + s.offset,
                  std::min<size_t>({8, d.length, s.length}));
      fv::SetText(dst, dn, fv::Text(src, sn));
    } else if (st == 'C') {
      double day = CtoD(fv::Text(src, sn));
      if (day != kBlankDate) fv::SetText(dst, dn, DtoC(day));
    }
  }
}

}  // namespace

// The source is an open area with the same full table name, or else is opened for this call in
// kAppendFromArea under alias *FROMFILE and closed afterwards. Target fields are matched to source
// fields by exact name, and nothing is appended when no name matches. Visible source records are
// appended in the source's order. The first error stops the copy and is left as the last error,
// with the target reselected.
void AppendFrom(std::string_view file_name) {
  WorkArea* tp = RequireArea("AppendFrom");
  if (tp == nullptr) return;
  WorkArea& target = *tp;
  const int target_area = Engine().current;
  std::string name = TableNameOf(file_name);
  int source_area = 0;
  for (int i = 1; i <= kWorkAreaCount; ++i) {
    if (Engine().areas[i] && Engine().areas[i]->file_name == name) {
      source_area = i;
      break;
    }
  }
  if (source_area == target_area) {
    ReportError(err::kAlreadyInUse, "Attempting to append file to itself. [AppendFrom(" + name + ")]");
    return;
  }
  if (source_area == 0) {
    SysFile probe;
    // Only not-found errors stop here; other open errors are left to Use.
    int probe_code = probe.Open(ResolvePathNoCase(name), SysFile::Mode::kReadOnly, false);
    probe.Close();
    if (probe_code == err::kFileNotFound || probe_code == err::kPathNotFound) {
      ReportError(err::kFileNotFound, "[AppendFrom(" + name + ")]");
      return;
    }
    Engine().current = kAppendFromArea;
    if (!Use(name + " ALIAS *FROMFILE")) {
      int code = LastErrorCode();
      CloseArea(kAppendFromArea);
      Engine().current = target_area;
      SetLastErrorCode(code);
      return;
    }
    source_area = kAppendFromArea;
  }
  WorkArea& source = *Engine().areas[source_area];

  std::vector<int> map(static_cast<size_t>(target.field_count) + 1, 0);
  bool any = false;
  for (int t = 1; t <= target.field_count; ++t) {
    for (int s = 1; s <= source.field_count; ++s) {
      if (source.field(s).Name() == target.field(t).Name()) {
        map[static_cast<size_t>(t)] = s;
        any = true;
        break;
      }
    }
  }
  // With identical layouts the buffers are copied whole, deletion flag included, instead of field
  // by field.
  bool identical = target.field_count == source.field_count;
  for (int t = 1; identical && t <= target.field_count; ++t) {
    const DbfFieldDef& x = target.field(t);
    const DbfFieldDef& y = source.field(t);
    identical = x.Name() == y.Name() && x.type == y.type && x.length == y.length &&
                x.decimals == y.decimals;
  }

  int first_error = 0;
  if (any) {
    Engine().current = source_area;
    GoTop();
    first_error = LastErrorCode();
    // The current area switches between source and target around each step, since Append and Skip
    // act on the current area.
    while (first_error == 0 && !dEOF()) {
      Engine().current = target_area;
      if (identical) {
        target.values = source.values;
        target.record = source.record;
      } else {
        BlankBuffers(target);
        fv::SetDeleted(target, fv::Deleted(source));
        for (int t = 1; t <= target.field_count; ++t) {
          if (map[static_cast<size_t>(t)] != 0) {
            ConvertField(source, map[static_cast<size_t>(t)], target, t);
          }
        }
      }
      Append();
      first_error = LastErrorCode();
      if (first_error != 0) break;
      Engine().current = source_area;
      Skip(1);
      first_error = LastErrorCode();
    }
  }
  if (source_area == kAppendFromArea) CloseArea(kAppendFromArea);
  Engine().current = target_area;
  SetLastErrorCode(first_error);
}

// Locks exist only as state in the area, one kind at a time. FLock and ALock succeed from no lock
// or when their own kind is already held.
bool FLock() {
  WorkArea* a = RequireArea("FLock");
  if (a == nullptr) return false;
  switch (a->lock_state) {
    case kNoLock:
      a->lock_state = kFileLock;
      return true;
    case kFileLock:
      return true;
    default:
      return false;
  }
}

bool ALock() {
  WorkArea* a = RequireArea("ALock");
  if (a == nullptr) return false;
  switch (a->lock_state) {
    case kNoLock:
      a->lock_state = kAppendLock;
      return true;
    case kAppendLock:
      return true;
    default:
      return false;
  }
}

// Record locks accumulate, each record number listed once, and fail while a file or append lock is
// held.
bool RLock() {
  WorkArea* a = RequireArea("RLock");
  if (a == nullptr) return false;
  switch (a->lock_state) {
    case kNoLock:
      a->locked_records.push_back(a->current);
      a->lock_state = kRecordLocks;
      return true;
    case kRecordLocks:
      if (std::find(a->locked_records.begin(), a->locked_records.end(), a->current) ==
          a->locked_records.end()) {
        a->locked_records.push_back(a->current);
      }
      return true;
    default:
      return false;
  }
}

// Drops every lock of the area at once.
void Unlock() {
  WorkArea* a = RequireArea("Unlock");
  if (a == nullptr) return;
  a->locked_records.clear();
  a->lock_state = kNoLock;
}

// The old filter is released first. Trailing spaces and control bytes are cut, and an empty
// condition or a missing compile hook leaves no filter.
void Set_Filter_To(std::string_view condition) {
  WorkArea* ap = RequireArea("Set_Filter_To");
  if (ap == nullptr) return;
  WorkArea& a = *ap;
  if (a.filter != nullptr && ExprHooks().release != nullptr) ExprHooks().release(a.filter);
  a.filter = nullptr;
  while (!condition.empty() && static_cast<unsigned char>(condition.back()) <= ' ') {
    condition.remove_suffix(1);
  }
  if (condition.empty() || ExprHooks().compile == nullptr) return;
  a.filter = ExprHooks().compile(condition);
}

int FieldCount() {
  WorkArea* a = RequireArea("FieldCount()");
  return a == nullptr ? 0 : a->field_count;
}

int FieldNo(std::string_view name) {
  WorkArea* a = RequireArea("FieldNo()");
  return a == nullptr ? 0 : FieldNo(*a, name);
}

// Covers every slot up to and including the AppendFrom slot.
void CloseAllAreas() {
  for (int i = 1; i <= kAppendFromArea; ++i) CloseArea(i);
}

}  // namespace sv
