/*
 * Binds a table component to one engine work area and offers the engine's table commands as
 * methods. Each TTzODbf method first calls SelectArea, which makes the component's area current
 * and copies its deleted-record and language settings into the engine switches. It then runs the
 * engine call, and after a move or a change calls Resync or RecordChanged so the attached data set
 * follows. TTzDbf adds a loading phase that defers opening, opens by file name with alias and
 * exclusive options, can create the table from DbfFields lines, and opens or rebuilds the
 * production MDX index from index_list_.
 */
#include "engine/table_component.h"

#include <algorithm>
#include <cstdio>

#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/error_codes.h"
#include "engine/expression.h"
#include "engine/mdx_format.h"
#include "engine/search.h"
#include "engine/work_area.h"
#include "support/file_names.h"
#include "support/files.h"
#include "support/numbers.h"
#include "support/text.h"

namespace sv {
namespace {

// The registry lives in engine state. Each TTzODbf adds itself on construction and removes itself
// on destruction.
std::vector<TTzODbf*>& Registry() { return Engine().components; }

// Two names share an alias when their first kAliasSignificant characters match regardless of case,
// so SetName compares these prefixes rather than the full names.
std::string AliasOfName(const std::string& s) { return UpperText(s.substr(0, kAliasSignificant)); }

// These predicates are handed to LookupField and receive the field's type and decimals.
bool AcceptsCharacter(char type, int) { return type == 'C'; }
bool AcceptsLogical(char type, int) { return type == 'L'; }
// A whole number is an N or F field with no decimals, so N,8,0 passes and N,8,2 is rejected.
bool AcceptsWholeNumber(char type, int decimals) {
  return (type == 'N' || type == 'F') && decimals == 0;
}
bool AcceptsAny(char, int) { return true; }

// Gives the type shown in LookupField's mismatch message. An N field of width 8 with 2 decimals
// gives "Numeric, width: 8 decimals: 2"; an unknown type shows its letter.
std::string ActualTypeText(const DbfFieldDef& f) {
  switch (f.type) {
    case 'C':
      return "Character";
    case 'D':
      return "Date";
    case 'N':
    case 'F':
      return "Numeric, width: " + std::to_string(f.length) +
             " decimals: " + std::to_string(f.decimals);
    case 'L':
      return "Logical";
    case 'M':
      return "Memo";
    default:
      return std::string(1, f.type);
  }
}

// Names arrive lowered, with spaces turned into underscores. The first character must be a to z;
// later ones may also be a digit or an underscore.
bool IsValidViewFieldChar(char c, bool first) {
  if (c >= 'a' && c <= 'z') return true;
  if (first) return false;
  return (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

const std::vector<TTzODbf*>& TableComponents() { return Registry(); }

// index_list holds two lines per tag: a definition line "name,D,U,expression", whose D and U are
// 'T' for descending or unique, and then the FOR condition. For "CUST,T,F,UPPER(NAME)" the comma
// is at 4, byte 5 is 'T', byte 7 is 'F' and the expression starts at 9. An unpaired last line is
// ignored.
std::vector<TagDefinition> TagDefinitionsFrom(const std::vector<std::string>& index_list) {
  std::vector<TagDefinition> definitions;
  for (size_t i = 0; i + 1 < index_list.size(); i += 2) {
    const std::string& line = index_list[i];
    TagDefinition d;
    size_t comma = line.find(',');
    // Without a comma the whole line is the name, and the flags and expression keep the
    // TagDefinition defaults.
    d.name = line.substr(0, std::min(comma, line.size())).substr(0, mdx::kMaxTagName);
    if (comma != std::string::npos) {
      d.descending = comma + 1 < line.size() && line[comma + 1] == 'T';
      d.unique = comma + 3 < line.size() && line[comma + 3] == 'T';
      if (comma + 5 <= line.size()) d.expression = line.substr(comma + 5, mdx::kMaxExpr);
    }
    d.condition = index_list[i + 1].substr(0, mdx::kMaxExpr);
    definitions.push_back(d);
  }
  return definitions;
}

// Parses "name,type,length,decimals". Any count of commas other than three fails before the result
// is touched. " Qty , N , 8 , 2" gives name Qty, type N, length 8 and decimals 2. An empty type
// becomes a space.
bool SplitFieldLine(const std::string& line, DbfFieldSpec& field_def) {
  if (std::count(line.begin(), line.end(), ',') != 3) return false;
  size_t c1 = line.find(',');
  size_t c2 = line.find(',', c1 + 1);
  size_t c3 = line.find(',', c2 + 1);
  field_def.name = TrimText(line.substr(0, c1)).substr(0, dbf::kMaxFieldName);
  std::string type = TrimText(line.substr(c1 + 1, c2 - c1 - 1));
  field_def.type = type.empty() ? ' ' : type[0];
  // Kept as read: cut to 8 bits, a length of 300 would silently become 44
  // and escape the corrections.
  field_def.length = TextToSmallInt(TrimText(line.substr(c2 + 1, c3 - c2 - 1)));
  field_def.decimals = TextToSmallInt(TrimText(line.substr(c3 + 1)));
  return true;
}

// ---------------------------------------------------------------------------
// TTzODbf

TTzODbf::TTzODbf(const std::string& name) : name_(name) { Registry().push_back(this); }

// Removes every entry for this component, so SetName's alias check never sees a destroyed one.
TTzODbf::~TTzODbf() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// An area number of 0 means the table is closed, which is reported and halts the program. The
// switches belong to the engine and other components set them too, so they are reapplied on every
// call.
void TTzODbf::SelectArea(const char* operation) {
  if (area_ == 0) {
    std::string detail =
        std::string("Database is not open [") + name_ + "." + operation + "]";
    ReportError(err::kInvalidOperation, detail);
    // Operating on a closed table ends the program whatever the checking.
    HaltProgram(err::kInvalidOperation, detail);
  }
  if (CurrentAreaNumber() != area_) Select(area_);
  Switches().hide_deleted = HideDeletedRecs;
  Switches().oem_language = TableLanguage == tlOem;
}

// With area_ at 0, Select(0) takes the lowest free slot. If selecting fails, the previous area is
// restored. The fix_rec_count switch holds the requested value only for the Use call.
bool TTzODbf::OpenArea(const std::string& command, bool fix_record_count) {
  const int previous = CurrentAreaNumber();
  if (!Select(area_)) {
    Select(previous);
    return false;
  }
  const bool was_fixing = Switches().fix_rec_count;
  Switches().fix_rec_count = fix_record_count;
  Switches().oem_language = TableLanguage == tlOem;
  Switches().hide_deleted = HideDeletedRecs;
  bool ok = Use(command) && CurrentArea() != nullptr;
  Switches().fix_rec_count = was_fixing;
  if (!ok) return false;
  area_ = CurrentAreaNumber();
  return true;
}

// SelectArea makes this area current, so Use with an empty command closes it.
void TTzODbf::CloseArea() {
  if (area_ == 0) return;
  SelectArea("CloseThisArea");
  Use("");
  area_ = 0;
}

// Turns each table field into a view field whose name is trimmed, lowered and has spaces replaced
// by underscores, so "Cust No" becomes cust_no. An empty, duplicate or malformed name, or a type
// outside C, D, F, L, M and N, throws ETableError. The data set's old definitions are cleared
// first, and the new ones are handed over only after every field has passed.
void TTzODbf::BuildWindowFields() {
  DataSet().ClearFieldDefs();
  WorkArea* a = Area(area_);
  if (a == nullptr) return;
  std::vector<TTzField> fields;
  std::vector<std::string> seen;
  for (int n = 1; n <= a->field_count; ++n) {
    const DbfFieldDef& f = a->field(n);
    std::string name = TrimText(LowerText(std::string(f.Name())));
    if (name.empty()) throw ETableError("Field name missing");
    for (char& c : name) {
      if (c == ' ') c = '_';
    }
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
      throw ETableError("Duplicate field name '" + name + "'");
    }
    for (size_t i = 0; i < name.size(); ++i) {
      if (!IsValidViewFieldChar(name[i], i == 0)) {
        throw ETableError("Invalid field name '" + name + "'");
      }
    }
    if (std::string("CDFLMN").find(f.type) == std::string::npos) {
      throw ETableError("Invalid field type '" + std::string(1, f.type) + "' for '" + name + "'");
    }
    seen.push_back(name);
    fields.emplace_back(&DataSet(), name, f.type, f.length, f.decimals, n);
  }
  DataSet().DefineFields(std::move(fields));
}

// The view is left as it is when the skip stopped at the beginning. A missing area still resyncs.
void TTzODbf::ResyncUnlessBof() {
  WorkArea* a = Area(area_);
  if (a != nullptr && a->bof) return;
  Resync();
}

// Commands that move the pointer or change the file follow the same pattern: select, run, Resync,
// so the data set shows the new state.
void TTzODbf::Append() {
  SelectArea("Append");
  sv::Append();
  Resync();
}

// The buffers are blanked first, so the appended record is empty.
void TTzODbf::AppendBlank() {
  SelectArea("AppendBlank");
  sv::ClearRecord();
  sv::Append();
  Resync();
}

void TTzODbf::AppendFrom(const std::string& file_name) {
  SelectArea("AppendFrom");
  sv::AppendFrom(file_name);
  Resync();
}

// Only the buffers change, so the view is told of a changed record instead of being resynced.
void TTzODbf::ClearRecord() {
  SelectArea("ClearRecord");
  sv::ClearRecord();
  RecordChanged();
}

void TTzODbf::DeleteRec() {
  SelectArea("DeleteRec");
  sv::DeleteRec();
  Resync();
}

void TTzODbf::Flush() {
  SelectArea("Flush");
  sv::FlushDbf();
}

void TTzODbf::Go(int32_t n) {
  SelectArea("Go");
  sv::Go(n);
  Resync();
}

void TTzODbf::GoTop() {
  SelectArea("GoTop");
  sv::GoTop();
  Resync();
}

void TTzODbf::Replace() {
  SelectArea("Replace");
  sv::Replace();
  Resync();
}

void TTzODbf::ReplaceNoUpdate() {
  SelectArea("ReplaceNoUpdate");
  sv::ReplaceNoUpdate();
  Resync();
}

int TTzODbf::Search(const std::string& text, int field, bool from_top) {
  SelectArea("Search");
  int found = sv::Search(text, field, from_top);
  Resync();
  return found;
}

void TTzODbf::SetFilterTo(const std::string& condition) {
  SelectArea("SetFilterTo");
  sv::Set_Filter_To(condition);
  Resync();
}

void TTzODbf::Skip(int32_t n) {
  SelectArea("Skip");
  sv::Skip(n);
  ResyncUnlessBof();
}

bool TTzODbf::Deleted() {
  SelectArea("Deleted");
  return sv::Deleted();
}

std::string TTzODbf::Field(int n) {
  SelectArea("Field");
  return sv::Field(*CurrentArea(), n);
}

uint8_t* TTzODbf::FieldAddress(int n) {
  SelectArea("FieldAddress");
  return sv::FieldAddress(*CurrentArea(), n);
}

int TTzODbf::FieldCount() {
  SelectArea("FieldCount");
  return sv::FieldCount();
}

int TTzODbf::FieldDec(int n) {
  SelectArea("FieldDec");
  return sv::FieldDec(*CurrentArea(), n);
}

int TTzODbf::FieldLen(int n) {
  SelectArea("FieldLen");
  return sv::FieldLen(*CurrentArea(), n);
}

char TTzODbf::FieldType(int n) {
  SelectArea("FieldType");
  return sv::FieldType(*CurrentArea(), n);
}

bool TTzODbf::Pack() {
  SelectArea("Pack");
  bool ok = sv::Pack();
  Resync();
  return ok;
}

int32_t TTzODbf::RecCount() {
  SelectArea("RecCount");
  return sv::RecCount();
}

int32_t TTzODbf::RecNo() {
  SelectArea("RecNo");
  return sv::RecNo();
}

bool TTzODbf::Zap() {
  SelectArea("Zap");
  bool ok = sv::Zap();
  Resync();
  return ok;
}

bool TTzODbf::dEOF() {
  SelectArea("dEOF");
  return sv::dEOF();
}

bool TTzODbf::ALock() {
  SelectArea("ALock");
  return sv::ALock();
}

bool TTzODbf::FLock() {
  SelectArea("FLock");
  return sv::FLock();
}

bool TTzODbf::RLock() {
  SelectArea("RLock");
  return sv::RLock();
}

void TTzODbf::UnLock() {
  SelectArea("UnLock");
  sv::Unlock();
}

// Returns the field number. It returns 0 after reporting kInvalidParameter when the name is not in
// the table or accepts rejects the field's type and decimals. Every typed getter and setter below
// treats 0 as nothing to do.
int TTzODbf::LookupField(const std::string& name, const char* operation,
                         const char* expected_kind, bool (*accepts)(char, int)) {
  SelectArea(operation);
  WorkArea& a = *CurrentArea();
  int n = sv::FieldNo(a, name);
  if (n == 0) {
    ReportError(err::kInvalidParameter, "Field '" + name + "' not in '" + a.file_name + "' [" + operation + "]");
    return 0;
  }
  const DbfFieldDef& f = a.field(n);
  if (!accepts(f.type, f.decimals)) {
    ReportError(err::kInvalidParameter, std::string("'") + operation + "()' expects field '" + name +
                         "' to be of type:\r\n'" + expected_kind + "'.'" + name +
                         "' actually is: '" + ActualTypeText(f) + "'");
    return 0;
  }
  return n;
}

// Formats by type. C and D give the stored text, N and F the value at field width with its
// decimals, L gives "Y" or "N", and M the memo text whose number the field holds.
std::string TTzODbf::GetField(const std::string& name) {
  int n = LookupField(name, "GetField", "", AcceptsAny);
  if (n == 0) return {};
  WorkArea& a = *CurrentArea();
  const DbfFieldDef& f = a.field(n);
  switch (f.type) {
    case 'C':
    case 'D':
      return std::string(fv::Text(a, n));
    case 'N':
    case 'F':
      // An N field of width 8 with 2 decimals holding 3.5 is written 8 wide with two decimals. A
      // field without decimals is written from its integer value.
      if (f.decimals > 0) return FloatToTextWidth(f.length, f.decimals, fv::Double(a, n));
      return IntToTextWidth(fv::Int(a, n), f.length);
    case 'L':
      return fv::Bool(a, n) ? "Y" : "N";
    case 'M':
      return MemoText(fv::Int(a, n));
    default:
      return {};
  }
}

bool TTzODbf::Find(const std::string& key) {
  SelectArea("Find");
  bool found = sv::Find(key);
  Resync();
  return found;
}

void TTzODbf::SetOrderTo(uint8_t tag) {
  SelectArea("SetOrderTo");
  sv::SetOrderTo(tag);
  Resync();
}

void TTzODbf::SetOrderToTag(const std::string& name) {
  SelectArea("SetOrderToTag");
  sv::SetOrderToTag(name);
  Resync();
}

int TTzODbf::CurrentOrder() {
  SelectArea("CurrentOrder");
  return sv::CurrentOrder();
}

std::string TTzODbf::Evaluate(const std::string& expression) {
  SelectArea("Evaluate");
  return EvaluateInCurrentArea(expression);
}

bool TTzODbf::GetLField(const std::string& name) {
  int n = LookupField(name, "GetLField", "logical", AcceptsLogical);
  return n != 0 && fv::Bool(*CurrentArea(), n);
}

int32_t TTzODbf::GetLongField(const std::string& name) {
  int n = LookupField(name, "GetLongField", "numeric, without decimals", AcceptsWholeNumber);
  return n == 0 ? 0 : fv::Int(*CurrentArea(), n);
}

// Only the area's field value changes. The view is notified rather than resynced, since the
// pointer does not move.
void TTzODbf::SetCField(const std::string& name, const std::string& text) {
  int n = LookupField(name, "SetCField", "character", AcceptsCharacter);
  if (n == 0) return;
  fv::SetText(*CurrentArea(), n, text);
  RecordChanged();
}

void TTzODbf::SetLField(const std::string& name, bool value) {
  int n = LookupField(name, "SetLField", "logical", AcceptsLogical);
  if (n == 0) return;
  fv::SetBool(*CurrentArea(), n, value);
  RecordChanged();
}

void TTzODbf::SetLongField(const std::string& name, int32_t value) {
  int n = LookupField(name, "SetLongField", "numeric, without decimals", AcceptsWholeNumber);
  if (n == 0) return;
  fv::SetInt(*CurrentArea(), n, value);
  RecordChanged();
}

// View operations.

int TTzODbf::GoToBookmark(int32_t bookmark) {
  // Errors are not shown; the caller gets the code instead, such as kBeyondRange for a number
  // outside 1 to the record count. No Resync follows.
  SelectArea("SetToBookmark");
  ErrorCheckingOff quiet;
  sv::Go(bookmark);
  return LastErrorCode();
}

void TTzODbf::ClearFields() {
  SelectArea("ClearFields");
  sv::ClearRecord();
}

// Returns 2 at the end, 1 at the beginning and 0 otherwise. The end is tested first, so an empty
// table, which Use leaves with both flags set, gives 2.
int TTzODbf::GetBookmark(int32_t& bookmark) {
  SelectArea("GetBookmark");
  bookmark = sv::RecNo();
  if (sv::dEOF()) return 2;
  if (sv::dBOF()) return 1;
  return 0;
}

int32_t TTzODbf::GetRecordCount() {
  SelectArea("GetRecordCount");
  return sv::RecCount();
}

bool TTzODbf::IsDeleted() {
  SelectArea("Deleted");
  return sv::Deleted();
}

// Makes one attempt. On failure, a handler, if set, decides the result through its flag, which
// starts true. Without a handler, a warning is shown and false is returned.
bool TTzODbf::LockLoop(bool (*lock)(), const LockFailed& handler, const char* operation) {
  if (lock()) return true;
  if (handler) {
    bool resolved = true;
    handler(this, resolved);
    return resolved;
  }
  ShowWarning(std::string("Lock failed [") + operation + "]");
  return false;
}

// The record lock is held only around the deletion. Unlock then drops every lock of the area, not
// only this one.
bool TTzODbf::DoDelete() {
  SelectArea("_Delete");
  if (!LockLoop(sv::RLock, OnRLockFailedOnDelete, "_Delete")) return false;
  sv::DeleteRec();
  sv::Unlock();
  return true;
}

bool TTzODbf::DoFirst() {
  SelectArea("_First");
  sv::GoTop();
  return !sv::dEOF();
}

// The append lock fails while record or file locks are held.
bool TTzODbf::DoInsert() {
  SelectArea("_Insert");
  if (!LockLoop(sv::ALock, OnALockFailedOnInsert, "_Insert")) return false;
  sv::Append();
  sv::Unlock();
  return true;
}

// Both flags are set by Use on an empty table and by GoPastEnd when no record is visible.
bool TTzODbf::DoIsEmpty() {
  SelectArea("_IsEmpty");
  return sv::dEOF() && sv::dBOF();
}

bool TTzODbf::DoLast() {
  SelectArea("_Last");
  sv::GoBottom();
  return !sv::dBOF();
}

bool TTzODbf::DoMoveBy(int distance) {
  SelectArea("_MoveBy");
  sv::Skip(distance);
  return true;
}

// At the end nothing moves and false is returned. Otherwise the result is true only when the step
// did not reach the end.
bool TTzODbf::DoNext() {
  SelectArea("_Next");
  if (sv::dEOF()) return false;
  sv::Skip(1);
  return !sv::dEOF();
}

bool TTzODbf::DoPost() {
  SelectArea("_Post");
  if (!LockLoop(sv::RLock, OnRLockFailedOnPost, "_Post")) return false;
  sv::Replace();
  sv::Unlock();
  return true;
}

bool TTzODbf::DoPrior() {
  SelectArea("_Prior");
  if (sv::dBOF()) return false;
  sv::Skip(-1);
  return !sv::dBOF();
}

// An empty table gives false. On a hidden deleted record, the pointer moves forward, or to the
// last visible record when none follows. Otherwise Skip(0) rereads the current record.
bool TTzODbf::DoRefresh() {
  SelectArea("_Refresh");
  if (sv::RecCount() == 0) return false;
  if (sv::Deleted() && HideDeletedRecs) {
    sv::Skip(1);
    if (sv::dEOF()) sv::GoBottom();
  } else {
    sv::Skip(0);
  }
  return !sv::dEOF();
}

bool TTzODbf::DoRestore() {
  SelectArea("_Restore");
  if (!LockLoop(sv::RLock, OnRLockFailedOnRestore, "_Restore")) return false;
  sv::RecallRec();
  sv::Unlock();
  return true;
}

// Points into the open area's value buffer, valid until the area is closed. It is null, with size
// 0, when no area is open.
uint8_t* TTzODbf::ValueBuffer() {
  WorkArea* a = Area(area_);
  return a == nullptr ? nullptr : a->values.data();
}

size_t TTzODbf::ValueBufferSize() {
  WorkArea* a = Area(area_);
  return a == nullptr ? 0 : a->values.size();
}

// ---------------------------------------------------------------------------
// TTzDbf

TTzDbf::TTzDbf(const std::string& name) : TTzODbf(name) {}

TTzDbf::~TTzDbf() { Close(); }

// While loading, SetActive only remembers the request; Loaded opens the table if activation was
// asked for meanwhile.
void TTzDbf::SetLoading() { loaded_ = false; }

void TTzDbf::Loaded() {
  loaded_ = true;
  if (active_requested_) {
    active_requested_ = false;
    Open();
  }
}

// During loading the remembered setting is reported instead of the open state.
bool TTzDbf::Active() const { return loaded_ ? IsOpen() : active_remembered_; }

void TTzDbf::SetActive(bool on) {
  if (!loaded_) {
    active_remembered_ = on;
    if (on) active_requested_ = true;
    return;
  }
  if (on == IsOpen()) return;
  if (on) {
    Open();
  } else {
    Close();
  }
}

// An open table is reopened so the new mode applies. A closed one keeps the mode for its next
// open.
void TTzDbf::SetExclusive(bool on) {
  if (on == exclusive_) return;
  exclusive_ = on;
  Reopen();
}

// A name not ending in a dot gets DBF as its default extension; one ending in a dot is kept as
// typed. An empty name closes the table, and any other reopens it if it is open.
void TTzDbf::SetDbfFileName(const std::string& name) {
  std::string trimmed = TrimText(name);
  if (!trimmed.empty() && trimmed.back() != '.') trimmed = WithDefaultExtension(trimmed, "DBF");
  file_name_ = trimmed;
  if (file_name_.empty()) {
    Close();
  } else {
    Reopen();
  }
}

// A blank name, or one whose alias part matches another component's, is refused with a warning and
// the name stays unchanged.
void TTzDbf::SetName(const std::string& name) {
  if (TrimText(name).empty()) {
    ShowWarning("This field cannot be left empty!");
    return;
  }
  for (TTzODbf* other : TableComponents()) {
    if (other != this && AliasOfName(other->Name()) == AliasOfName(name)) {
      ShowWarning(
          "The first 10 characters of Name property\r\nmust be unique, since this part\r\nof "
          "the name is used as an ALIAS.");
      return;
    }
  }
  name_ = name;
}

void TTzDbf::Reopen() {
  if (!IsOpen()) return;
  SetActive(false);
  SetActive(true);
}

// Does nothing and reports the current state while loading, when already open, or without a file
// name. When CreateIfNotFound is set, a missing file is created first; a failed creation only
// warns and opening is still tried. The command reads like "CUST.DBF EXCLUSIVE ALIAS CUSTOMERS",
// with the alias cut to kAliasSignificant characters.
bool TTzDbf::Open() {
  if (!loaded_ || IsOpen() || file_name_.empty()) return IsOpen();
  if (CreateIfNotFound && !FileExistsName(file_name_)) {
    if (!CreateTableFile()) ShowWarning("Could not create '" + file_name_ + "'");
  }
  std::string command = file_name_;
  if (exclusive_) command += " EXCLUSIVE";
  if (!TrimText(name_).empty()) command += " ALIAS " + name_.substr(0, kAliasSignificant);
  if (!OpenArea(command, AutoFixRecCount)) return false;
  // The index is opened while this area is current, before the fields are built.
  OpenProductionIndex();
  DataSet().ClearFieldDefs();
  try {
    BuildWindowFields();
  } catch (const ETableError&) {
    // The window that owns the table is not created; neither is the table left open.
    CloseArea();
    throw;
  }
  DataSet().Open();
  return true;
}

// The data set is closed before the area it reads from.
void TTzDbf::Close() {
  if (!IsOpen()) return;
  DataSet().Close();
  DataSet().ClearFieldDefs();
  CloseArea();
}

// Opens the MDX file beside the table or builds it from index_list_. With no tag lines,
// SetIndexTo("") clears the index if the area is flagged as having one. ciNever opens without
// checks. Otherwise an absent index is rebuilt. A semaphore file dated today turns ciAlways and
// ciVerifyHeader into plain opening, and an older one is erased. ciVerifyHeader rebuilds when the
// stored tag lines differ. An open failing as missing, corrupt or of another version also
// rebuilds.
void TTzDbf::OpenProductionIndex() {
  WorkArea& a = *Area(WorkAreaNumber());
  const size_t tag_count = index_list_.size() / 2;
  if (tag_count == 0) {
    if (ProductionIndexFlag(a)) SetIndexTo("");
    return;
  }
  SetProductionIndexFlag(a, true);
  TCreateIndex mode = CreateIndex;
  const std::string index_file = ReplaceExtension(file_name_, ".MDX");
  if (mode == ciNever) {
    SetIndexTo(index_file);
    return;
  }
  {
    // Errors while probing are not shown; the ones that decide the mode are read back through
    // LastErrorCode.
    ErrorCheckingOff quiet;
    if (FileExistsName(IndexFileName(a, index_file))) {
      std::string semaphore = IndexSemaphoreName(a.path);
      if ((mode == ciAlways || mode == ciVerifyHeader) && FileExistsName(semaphore)) {
        if (FileDatedToday(semaphore)) {
          mode = ciNotFound;
        } else {
          EraseOneFile(semaphore);
        }
      }
      ClearLastError();
    } else {
      mode = ciAlways;
    }
    if (mode == ciVerifyHeader) {
      std::vector<std::string> stored;
      try {
        ReadIndexTagList(index_file, &stored);
      } catch (const ETableError&) {
        stored.clear();
      }
      mode = ciNotFound;
      if (index_list_.empty()) {
        index_list_ = stored;
      } else if (stored != index_list_) {
        mode = ciAlways;
      }
    }
    if (mode == ciNotFound) {
      try {
        // An exception is ignored and only the error code decides. Codes other than the three
        // below leave the index unopened without a rebuild.
        SetIndexTo(index_file);
      } catch (const ETableError&) {
      }
      int code = LastErrorCode();
      // Missing, damaged or of another version: built again below.
      if (code == err::kFileNotFound || code == err::kCorruptIndex || code == err::kIndexVersion) {
        ClearLastError();
        mode = ciAlways;
      }
    }
  }
  if (mode != ciAlways) return;
  std::vector<TagDefinition> definitions = TagDefinitionsFrom(index_list_);
  bool can_make = true;
  // OnBeforeMakeIndex can veto the build, which also clears the production flag.
  if (OnBeforeMakeIndex) OnBeforeMakeIndex(this, index_file, can_make);
  if (!can_make) {
    SetProductionIndexFlag(a, false);
    return;
  }
  MakeIndex(definitions, index_file);
  if (OnAfterMakeIndex) OnAfterMakeIndex(this, index_file);
  // The new index is opened only when building left no error.
  if (LastErrorCode() == 0) SetIndexTo(index_file);
}

// Reads every DbfFields line before creating anything, so one line without exactly three commas
// abandons creation. Lines of type X are skipped. Only N decimals and lengths and C lengths are
// corrected, with a warning showing both definitions. N,3,2 has 3 - 2 = 1 < 2, so its decimals
// become 3 - 2 = 1.
bool TTzDbf::CreateTableFile() {
  if (DbfFields.empty()) {
    ShowWarning("FieldList.Count is <= 0 trying to create a database");
    return false;
  }
  std::vector<DbfFieldSpec> field_defs;
  for (const std::string& line : DbfFields) {
    DbfFieldSpec written;
    // Nothing is written until every line has been read.
    if (!SplitFieldLine(line, written)) return false;
    const std::string& name = written.name;
    const char type = written.type;
    const int length = written.length;
    const int decimals = written.decimals;
    if (type == 'X') continue;

    char new_type = type;
    int new_length = length;
    int new_decimals = decimals;
    // Types are tested as read, so a field corrected to C keeps its length and decimals.
    if (std::string("CDFLMN").find(type) == std::string::npos || type == ' ') new_type = 'C';
    if (type == 'N') {
      if (length > dbf::kMaxNumericLength) new_length = dbf::kMaxNumericLength;
      if (decimals > dbf::kMaxNumericDecimals) new_decimals = dbf::kMaxNumericDecimals;
      if (decimals != 0 && length - decimals < 2) new_decimals = std::max(0, length - 2);
    }
    if (type == 'C' && length > dbf::kMaxCharLength) {
      new_length = dbf::kMaxCharLength;
      new_decimals = 0;
    }
    if (new_type != type || new_length != length || new_decimals != decimals) {
      char text[512];
      std::snprintf(text, sizeof text,
                    "Invalid field definition for %s: %s,%s,%d,%d. Will use corrected "
                    "definition: %s,%s,%d,%d",
                    name_.c_str(), name.c_str(), std::string(1, type).c_str(), length, decimals,
                    name.c_str(), std::string(1, new_type).c_str(), new_length, new_decimals);
      ShowWarning(text);
    }
    field_defs.push_back({name, new_type, new_length, new_decimals});
  }
  // The table is created with error display off, and success is judged by the last error code,
  // cleared just before.
  ErrorCheckingOff quiet;
  ClearLastError();
  CreateDBF(file_name_, field_defs);
  return LastErrorCode() == 0;
}

}  // namespace sv
