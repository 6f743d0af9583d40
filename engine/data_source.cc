/*
 * Keeps a window of record copies between a table source and the controls bound to it.
 * TTzDataSource owns one TTzDataSet and the list of TTzDataLink objects, and TTzDataSet holds
 * rows_, one byte row per visible record, with the active row tracked by active_. TTzField reads
 * and writes its slice of the active row and mirrors writes into the source's value buffer.
 * Navigation, editing and posting go through the data set, which moves the source cursor by
 * bookmarks and tells every link through SendEvent and DataEvent. DefineFields must run before
 * Open, since the row layout and row_size_ come from it.
 */
#include "engine/data_source.h"

#include <algorithm>
#include <cstring>

#include "engine/dates.h"
#include "engine/dbf_table.h"
#include "engine/error.h"
#include "support/numbers.h"
#include "support/text.h"

namespace sv {
namespace {

// The table file's definition of a window field, for its value rules.
DbfFieldDef DefOf(char type, int length, int decimals) {
  DbfFieldDef f;
  f.type = type;
  f.length = static_cast<uint8_t>(length);
  f.decimals = static_cast<uint8_t>(decimals);
  return f;
}

}  // namespace

// A block of 0 gives "none", a negative one "BLOB", any positive one "MEMO"; 17 gives "MEMO".
std::string MemoText(int32_t block) { return block == 0 ? "none" : block < 0 ? "BLOB" : "MEMO"; }

// Built once on first use and shared by every logical field's text.
const BooleanTexts& LogicalTexts() {
  static const BooleanTexts texts;
  return texts;
}

// ---------------------------------------------------------------------------
// TTzField

TTzField::TTzField(TTzDataSet* owner, std::string name, char type, int length, int decimals,
                   int field_number)
    : owner_(owner),
      name_(std::move(name)),
      type_(type),
      length_(length),
      decimals_(decimals),
      field_number_(field_number),
      size_(FieldValueSize(DefOf(type, length, decimals))) {}

// Points into the active window row at this field's offset, so it is only valid while rows_ is not
// empty.
const uint8_t* TTzField::Value() const { return owner_->ActiveRowData() + offset_; }

std::string TTzField::DisplayText() const {
  // A closed data set has no rows, so the text is empty rather than read through Value.
  if (owner_->rows_.empty()) return {};
  return TextOf(Value());
}

std::string TTzField::TextOf(const uint8_t* v) const {
  switch (type_) {
    case 'C':
      return TrimRightText(fv::TextAt(v));
    case 'D':
      return std::string(fv::TextAt(v));
    case 'N':
    case 'F':
      // Whole numbers without the float formatting: a grid shows thousands.
      if (decimals_ == 0) return IntToTextWidth(fv::IntAt(v), 0);
      return TrimText(
          FloatToTextWidth(0, decimals_, fv::NumberAt(v, DefOf(type_, length_, decimals_))));
    case 'L':
      // Any nonzero first byte counts as true.
      return v[0] ? LogicalTexts().true_text : LogicalTexts().false_text;
    case 'M':
      return MemoText(fv::IntAt(v));
    default:
      return {};
  }
}

// Converts the text into a local buffer by field type, copies size_ bytes into the active row and
// into the table's value buffer, then reports the change. An empty window makes it a no-op.
void TTzField::SetText(const std::string& text) {
  if (owner_->rows_.empty()) return;
  uint8_t value[256] = {};
  size_t n = size_;
  const DbfFieldDef def = DefOf(type_, length_, decimals_);
  switch (type_) {
    case 'C':
      fv::SetTextAt(value, def, text);
      break;
    case 'D': {
      double day = CtoD(text);
      // Text that is not blank but parses to the blank date is refused: a warning, no write and no
      // event. Blank text stores the blank date text.
      if (day == kBlankDate && !TrimText(text).empty()) {
        ShowWarning("Invalid Date '" + text + "' specified (Field: " + name_ + ")");
        return;
      }
      fv::SetTextAt(value, def, day == kBlankDate ? BlankDateText() : DtoC(day));
      break;
    }
    case 'N':
    case 'F':
      if (decimals_ > 0) {
        fv::SetNumberAt(value, def, TextToFloat(text));
      } else {
        fv::SetIntAt(value, TextToLong(text));
      }
      break;
    case 'L': {
      std::string lower = LowerText(text);
      // True when the lower-cased text contains "true", "yes" or ".t." anywhere: "Yes" gives 1,
      // "no" gives 0, and "untrue" also gives 1.
      value[0] = (lower.find("true") != std::string::npos ||
                  lower.find("yes") != std::string::npos ||
                  lower.find(".t.") != std::string::npos)
                     ? 1
                     : 0;
      break;
    }
    case 'M':
      fv::SetIntAt(value, TextToLong(text));
      break;
    default:
      return;
  }
  std::memcpy(owner_->ActiveRowData() + offset_, value, n);
  // Mirrors the value into the table's own buffer, so table-side code sees it before Post; skipped
  // when the buffer is absent or too short for this field.
  if (uint8_t* table = owner_->source_->ValueBuffer()) {
    if (offset_ + n <= owner_->source_->ValueBufferSize()) std::memcpy(table + offset_, value, n);
  }
  // SendEvent runs OnCalcFields for kFieldChanged, so a calculated field set from inside that
  // handler must not send the event again.
  if (owner_->state_ != DataSetState::kCalculating) {
    owner_->SendEvent(kFieldChanged, reinterpret_cast<intptr_t>(this));
  }
}

// ---------------------------------------------------------------------------
// TTzDataLink

TTzDataLink::~TTzDataLink() { SetDataSource(nullptr); }

// Detaches from the old source before attaching, since AddLink can resize the window and resync.
// UpdateState then fires ActiveChanged or EditingChanged only for what actually changed.
void TTzDataLink::SetDataSource(TTzDataSource* source) {
  if (source == source_) return;
  if (source_ != nullptr) source_->RemoveLink(this);
  source_ = source;
  if (source_ != nullptr) source_->AddLink(this);
  UpdateState();
}

TTzDataSet* TTzDataLink::DataSet() const {
  return source_ == nullptr ? nullptr : &source_->DataSet();
}

void TTzDataLink::SetReadOnly(bool on) {
  read_only_ = on;
  UpdateState();
}

void TTzDataLink::SetBufferCount(int rows) {
  // Never below one row. The data set sizes its window to the largest count asked for by any link.
  buffer_count_ = std::max(1, rows);
  if (source_ != nullptr) source_->DataSet().UpdateRowCount();
}

int TTzDataLink::ActiveRecord() const {
  // Relative to the link's first shown row: active row 7 with first_row_ 5 gives 2.
  return source_ == nullptr ? 0 : source_->DataSet().ActiveRow() - first_row_;
}

void TTzDataLink::UpdateState() {
  bool active = source_ != nullptr && source_->DataSet().Active();
  DataSetState s = active ? source_->DataSet().State() : DataSetState::kInactive;
  // Editing needs an active link that is not read-only and a data set in edit or insert state.
  bool editing = active && !read_only_ && (s == DataSetState::kEdit || s == DataSetState::kInsert);
  if (active != active_) {
    active_ = active;
    if (!active_) first_row_ = 0;
    ActiveChanged();
  }
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

// Scrolls first_row_ as little as needed. With 10 buffered rows, first_row_ 0 and active row 12,
// first_row_ becomes 3, showing rows 3 to 12.
void TTzDataLink::KeepActiveRowInView() {
  int active = source_->DataSet().ActiveRow();
  if (active < first_row_) first_row_ = active;
  if (active >= first_row_ + buffer_count_) first_row_ = active - buffer_count_ + 1;
  if (first_row_ < 0) first_row_ = 0;
}

void TTzDataLink::DataEvent(int event, intptr_t info) {
  // State changes are handled even while inactive, since they are how a link becomes active; every
  // other event is ignored until then.
  if (event == kStateChanged) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (event) {
    case kFieldChanged:
    case kRecordChanged:
      // While the link writes its own data in UpdateData, updating_ keeps the resulting field
      // events from coming back to it as RecordChanged.
      if (!updating_) RecordChanged(reinterpret_cast<TTzField*>(info));
      break;
    case kDataSetChanged:
      KeepActiveRowInView();
      DataSetChanged();
      break;
    case kDataSetScrolled:
      KeepActiveRowInView();
      DataSetScrolled(static_cast<int>(info));
      break;
    case kLayoutChanged:
      KeepActiveRowInView();
      LayoutChanged();
      break;
    case kUpdateRecord:
      updating_ = true;
      UpdateData();
      updating_ = false;
      break;
    case kCheckBrowseMode:
      CheckBrowseMode();
      break;
    case kFocusControl:
      FocusControl(reinterpret_cast<TTzField*>(info));
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// TTzDataSet

TTzDataSet::TTzDataSet(TTzDataSource* source) : source_(source) {}

TTzField* TTzDataSet::FindField(const std::string& name) {
  // Only the wanted name is lowered, so a field matches only if its stored name equals the
  // lower-cased text.
  const std::string wanted = LowerText(name);
  for (TTzField& f : fields_) {
    if (f.name_ == wanted) return &f;
  }
  return nullptr;
}

TTzField& TTzDataSet::FieldByName(const std::string& name) {
  if (TTzField* f = FindField(name)) return *f;
  throw ETableError("Field '" + name + "' not found");
}

int32_t TTzDataSet::RowBookmark(int i) const {
  int32_t v;
  // The bookmark is the four bytes after the flag byte, copied out because the row offers no
  // alignment.
  std::memcpy(&v, rows_[static_cast<size_t>(i)].data() + flag_offset_ + 1, sizeof v);
  return v;
}

uint8_t TTzDataSet::RowBookmarkFlag(int i) const {
  return rows_[static_cast<size_t>(i)][flag_offset_];
}

// Row layout: byte 0 is the deletion mark, fields follow from offset 1, then one flag byte and an
// int32 bookmark. Fields of sizes 12 and 8 land at 1 and 13, giving flag_offset_ 21 and row_size_
// 26. owner_ is reset because the fields were moved in.
void TTzDataSet::DefineFields(std::vector<TTzField> fields) {
  fields_ = std::move(fields);
  size_t offset = 1;
  for (TTzField& f : fields_) {
    f.owner_ = this;
    f.offset_ = offset;
    offset += f.size_;
  }
  flag_offset_ = offset;
  row_size_ = offset + 1 + sizeof(int32_t);
}

void TTzDataSet::UpdateRowCount() {
  // The window holds as many rows as the largest link buffer, at least one: links of 1 and 25 give
  // 25. Added rows start as spaces, filled_ and active_ are clamped, and a browsing set refills
  // itself.
  int wanted = 1;
  for (TTzDataLink* link : source_->Links()) wanted = std::max(wanted, link->BufferCount());
  if (!Active()) return;
  if (wanted == RowCount()) return;
  rows_.resize(static_cast<size_t>(wanted), std::vector<uint8_t>(row_size_, ' '));
  if (filled_ > wanted) filled_ = wanted;
  if (active_ >= wanted) active_ = wanted - 1;
  if (state_ == DataSetState::kBrowse) source_->Resync();
}

void TTzDataSet::LoadRow(int i) {
  std::vector<uint8_t>& row = rows_[static_cast<size_t>(i)];
  const uint8_t* values = source_->ValueBuffer();
  size_t n = std::min(source_->ValueBufferSize(), flag_offset_);
  if (values != nullptr && n > 0) {
    // The source's deletion byte becomes '*' or ' ' in the row. Field bytes are copied up to the
    // shorter of the buffer and flag_offset_.
    row[0] = values[0] ? '*' : ' ';
    std::memcpy(row.data() + 1, values + 1, n - 1);
  }
  int32_t bookmark = 0;
  int flag = source_->GetBookmark(bookmark);
  // GetBookmark answering 2 marks the row as EOF, 1 as BOF, anything else as a stored record.
  row[flag_offset_] = static_cast<uint8_t>(flag == 2 ? kBookmarkEof : flag == 1 ? kBookmarkBof
                                                                                 : kBookmarkRecord);
  std::memcpy(row.data() + flag_offset_ + 1, &bookmark, sizeof bookmark);
}

// The reverse of LoadRow without the bookmark: the deletion mark and field bytes go back to the
// source's buffer.
void TTzDataSet::StoreRowToTable(int i) {
  const std::vector<uint8_t>& row = rows_[static_cast<size_t>(i)];
  uint8_t* values = source_->ValueBuffer();
  size_t n = std::min(source_->ValueBufferSize(), flag_offset_);
  if (values == nullptr || n == 0) return;
  values[0] = row[0] == '*' ? 1 : 0;
  std::memcpy(values + 1, row.data() + 1, n - 1);
}

void TTzDataSet::ClearWindow() {
  // Blanks every row but keeps the row count. bof_ and eof_ both true mark an empty window.
  for (std::vector<uint8_t>& row : rows_) std::fill(row.begin(), row.end(), ' ');
  filled_ = 0;
  active_ = 0;
  cursor_row_ = -1;
  bof_ = eof_ = true;
}

int TTzDataSet::CursorToActiveRow() {
  if (filled_ == 0) return 0;
  // Moves the source only when it is not already on the active row; callers set cursor_row_ to -1
  // to force the move.
  if (cursor_row_ == active_) return 0;
  int code = source_->GoToBookmark(RowBookmark(active_));
  cursor_row_ = active_;
  return code;
}

void TTzDataSet::FillAround(int line) {
  const int n = RowCount();
  line = std::clamp(line, 0, n - 1);
  int32_t current = 0;
  source_->GetBookmark(current);

  std::vector<std::vector<uint8_t>> earlier;
  bof_ = false;
  for (int k = 0; k <= line; ++k) {
    if (!source_->DoPrior()) {
      bof_ = true;
      break;
    }
    // Reaching k == line means a record exists before the window's first row, so bof_ stays false.
    if (k == line) break;  // only a probe for the window's BOF
    std::vector<uint8_t> row(row_size_, ' ');
    // Borrows slot 0 so LoadRow fills a fresh row, then puts the old row 0 back.
    rows_[0].swap(row);
    LoadRow(0);
    rows_[0].swap(row);
    earlier.push_back(std::move(row));
  }
  source_->GoToBookmark(current);
  int e = static_cast<int>(earlier.size());
  // Earlier rows were gathered nearest first, so they are reversed: the farthest one goes to row
  // 0.
  for (int k = 0; k < e; ++k) rows_[static_cast<size_t>(k)] = std::move(earlier[static_cast<size_t>(e - 1 - k)]);
  LoadRow(e);
  filled_ = e + 1;
  eof_ = false;
  while (true) {
    if (!source_->DoNext()) {
      eof_ = true;
      break;
    }
    // One DoNext past a full window only probes whether more records follow, which decides eof_.
    if (filled_ == n) break;  // probe for the window's EOF
    LoadRow(filled_);
    ++filled_;
  }
  active_ = e;
  // The forward probes moved the source, so it is returned to the active record, matching
  // cursor_row_.
  source_->GoToBookmark(current);
  cursor_row_ = active_;
}

void TTzDataSet::SetState(DataSetState state) {
  // kStateChanged goes out only on a real change.
  if (state_ == state) return;
  state_ = state;
  SendEvent(kStateChanged);
}

bool TTzDataSet::Ask(const Allow& event) {
  bool allowed = true;
  // A handler vetoes by setting allowed to false; with no handler the step is allowed.
  if (event) event(*this, allowed);
  return allowed;
}

void TTzDataSet::Call(const Notify& event) {
  if (event) event(*this);
}

void TTzDataSet::StartInsert(bool blank_values) {
  if (rows_.empty()) return;
  if (blank_values) source_->ClearFields();
  // The new row must count as filled even in an empty window. Its flag is set to EOF so it is
  // never taken for a stored record's bookmark.
  filled_ = std::max(filled_, 1);
  LoadRow(active_);
  rows_[static_cast<size_t>(active_)][flag_offset_] = kBookmarkEof;
  modified_ = false;
  SetState(DataSetState::kInsert);
  Call(OnNewRecord);
  Call(AfterInsert);
}

void TTzDataSet::LeaveEditState() {
  modified_ = false;
  SetState(DataSetState::kBrowse);
}

// The state is set directly, without an event, so links get a single kStateChanged after the
// window is filled. An empty source leaves the window cleared.
void TTzDataSet::Open() {
  if (Active()) return;
  Call(BeforeOpen);
  int wanted = 1;
  for (TTzDataLink* link : source_->Links()) wanted = std::max(wanted, link->BufferCount());
  rows_.assign(static_cast<size_t>(wanted), std::vector<uint8_t>(row_size_, ' '));
  ClearWindow();
  modified_ = false;
  state_ = DataSetState::kBrowse;
  if (source_->DoFirst()) FillAround(0);
  bof_ = true;
  SendEvent(kStateChanged);
  Call(AfterOpen);
}

void TTzDataSet::Close() {
  if (!Active()) return;
  Call(BeforeClose);
  state_ = DataSetState::kInactive;
  rows_.clear();
  filled_ = active_ = 0;
  cursor_row_ = -1;
  modified_ = false;
  SendEvent(kStateChanged);
  Call(AfterClose);
}

void TTzDataSet::Resync() {
  // Skipped while an error is pending, in design mode, when inactive, or while controls are
  // disabled; EnableControls resyncs when the last disable ends.
  if (LastErrorCode() != 0 || source_->DesignMode() || !Active() || disable_count_ > 0) return;
  if (rows_.empty()) return;
  if (source_->DoIsEmpty()) {
    ClearWindow();
    SendEvent(kDataSetChanged);
  } else if (!source_->DoRefresh()) {
    ClearWindow();
    SendEvent(kDataSetChanged);
  } else {
    // Refilling around active_ keeps the active record at the same window position.
    FillAround(active_);
    SendEvent(kDataSetChanged);
  }
  // An empty result gets a blank insert row; otherwise any pending edit or insert is dropped.
  if (filled_ == 0) {
    StartInsert(true);
  } else if (state_ == DataSetState::kEdit || state_ == DataSetState::kInsert) {
    LeaveEditState();
  }
}

// The table changed the current record's values itself. They are copied into the active row, which
// enters edit, or insert when the window was empty, and counts as modified.
void TTzDataSet::RecordChangedByTable() {
  if (source_->Links().empty() || disable_count_ > 0 || rows_.empty()) return;
  if (filled_ == 0) {
    filled_ = 1;
    active_ = 0;
    SetState(DataSetState::kInsert);
  } else if (state_ == DataSetState::kBrowse) {
    SetState(DataSetState::kEdit);
  }
  const uint8_t* values = source_->ValueBuffer();
  size_t n = std::min(source_->ValueBufferSize(), flag_offset_);
  uint8_t* row = ActiveRowData();
  if (values != nullptr && n > 0) {
    row[0] = values[0] ? '*' : ' ';
    std::memcpy(row + 1, values + 1, n - 1);
  }
  modified_ = true;
  SendEvent(kLayoutChanged);
}

void TTzDataSet::DisableControls() {
  // Calls nest. The first one records whether the set was active and sets the event to send when
  // the last EnableControls arrives.
  if (disable_count_++ == 0) {
    active_at_disable_ = Active();
    pending_event_ = kDataSetChanged;
  }
}

void TTzDataSet::EnableControls() {
  if (disable_count_ == 0) return;
  // Extra enables are ignored. The last one reports a change of active state, sends the pending
  // event, then resyncs.
  if (--disable_count_ > 0) return;
  if (Active() != active_at_disable_) SendEvent(kStateChanged);
  if (active_at_disable_ && Active()) SendEvent(pending_event_);
  source_->Resync();
}

void TTzDataSet::SendEvent(int event, intptr_t info) {
  if (disable_count_ > 0) {
    // While disabled, events are dropped, but a layout change or a close upgrades the pending
    // event to kLayoutChanged.
    if ((event == kStateChanged && !Active()) || event == kLayoutChanged) {
      pending_event_ = kLayoutChanged;
    }
    return;
  }
  if (event == kFieldChanged) {
    modified_ = true;
    if (AutoCalcFields && OnCalcFields) {
      DataSetState was = state_;
      state_ = DataSetState::kCalculating;
      OnCalcFields(*this);
      state_ = was;
    }
  }
  // A link may detach itself while handling the event.
  std::vector<TTzDataLink*> links = source_->Links();
  for (TTzDataLink* link : links) link->DataEvent(event, info);
  // OnDataChange hears every event numbered from kFieldChanged to kLayoutChanged; only
  // kFieldChanged passes the field.
  if (event >= kFieldChanged && event <= kLayoutChanged) {
    if (source_->OnDataChange) {
      source_->OnDataChange(source_, event == kFieldChanged ? reinterpret_cast<TTzField*>(info)
                                                             : nullptr);
    }
  } else if (event == kUpdateRecord) {
    if (source_->OnUpdateData) source_->OnUpdateData(source_);
  }
}

// Lets links flush their edits, then posts any pending edit, so navigation that calls this first
// never loses changes.
void TTzDataSet::CheckBrowseMode() {
  if (!Active()) return;
  SendEvent(kCheckBrowseMode);
  if (state_ == DataSetState::kEdit || state_ == DataSetState::kInsert) Post();
}

void TTzDataSet::First() {
  CheckBrowseMode();
  if (!Active()) return;
  if (source_->DoFirst()) {
    FillAround(0);
  } else {
    ClearWindow();
  }
  bof_ = true;
  SendEvent(kDataSetChanged);
  if (filled_ == 0) StartInsert(true);
}

void TTzDataSet::Last() {
  CheckBrowseMode();
  if (!Active()) return;
  if (source_->DoLast()) {
    // When DoLast fails on a non-empty source, the window is still filled around the current
    // record.
    FillAround(RowCount() - 1);
  } else if (source_->DoIsEmpty()) {
    ClearWindow();
  } else {
    FillAround(RowCount() - 1);
  }
  eof_ = true;
  SendEvent(kDataSetChanged);
  if (filled_ == 0) StartInsert(true);
}

// Moves one record at a time. Inside the filled rows only active_ changes; at the window edge the
// source is placed on the edge row and fetches the next or prior record. Returns false when an end
// stops the move; a distance of 0 returns true.
bool TTzDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  if (!Active() || filled_ == 0 || distance == 0) return distance == 0;
  const int n = RowCount();
  const int start = active_;
  int scrolled = 0;
  bool hit_end = false;
  int steps = distance > 0 ? distance : -distance;
  for (int k = 0; k < steps; ++k) {
    if (distance > 0) {
      if (active_ + 1 < filled_) {
        ++active_;
        bof_ = false;
        continue;
      }
      source_->GoToBookmark(RowBookmark(filled_ - 1));
      cursor_row_ = filled_ - 1;
      if (!source_->DoNext()) {
        eof_ = true;
        hit_end = true;
        break;
      }
      if (filled_ < n) {
        LoadRow(filled_);
        ++filled_;
        ++active_;
      } else {
        // With the window full, the top row falls off and the new record becomes the last row.
        std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end());
        LoadRow(n - 1);
        ++scrolled;
      }
      cursor_row_ = active_;
      bof_ = false;
    } else {
      if (active_ > 0) {
        --active_;
        eof_ = false;
        continue;
      }
      source_->GoToBookmark(RowBookmark(0));
      cursor_row_ = 0;
      if (!source_->DoPrior()) {
        bof_ = true;
        hit_end = true;
        break;
      }
      // Backwards, the rows shift down and the last one falls off, so the new record becomes row
      // 0.
      std::rotate(rows_.rbegin(), rows_.rbegin() + 1, rows_.rend());
      LoadRow(0);
      if (filled_ < n) ++filled_;
      --scrolled;
      cursor_row_ = 0;
      eof_ = false;
    }
  }
  cursor_row_ = -1;
  CursorToActiveRow();
  SendEvent(kDataSetChanged);
  // The info is the active row's move minus the rows scrolled: active 2 to 4 with no scroll gives
  // 2; at row 4 of a full 5-row window, one step forward gives -1.
  SendEvent(kDataSetScrolled, (active_ - start) - scrolled);
  return !hit_end;
}

void TTzDataSet::Refresh() {
  CheckBrowseMode();
  if (!Active()) return;
  cursor_row_ = -1;
  CursorToActiveRow();
  if (filled_ > 0 && source_->DoRefresh()) {
    FillAround(active_);
  } else {
    ClearWindow();
  }
  SendEvent(kDataSetChanged);
  if (filled_ == 0) StartInsert(true);
}

void TTzDataSet::Insert() {
  CheckBrowseMode();
  if (!Active()) return;
  if (!can_modify_) throw ETableError("Cannot modify a read-only dataset");
  if (!Ask(BeforeInsert)) return;
  source_->GetBookmark(source_->saved_bookmark_);
  if (filled_ > 0) {
    const int n = RowCount();
    int last = std::min(filled_, n - 1);
    // Opens a slot at active_ by shifting the rows below it down. With 5 rows, filled_ 3 and
    // active_ 1, rows 3 and 2 take rows 2 and 1, and filled_ becomes 4.
    for (int i = last; i > active_; --i) rows_[static_cast<size_t>(i)] = rows_[static_cast<size_t>(i - 1)];
    filled_ = std::min(filled_ + 1, n);
  }
  cursor_row_ = -1;
  StartInsert(true);
  SendEvent(kDataSetChanged);
}

void TTzDataSet::Append() {
  CheckBrowseMode();
  if (!Active()) return;
  if (!can_modify_) throw ETableError("Cannot modify a read-only dataset");
  if (!Ask(BeforeInsert)) return;
  source_->GetBookmark(source_->saved_bookmark_);
  // Moves to the last record so the window ends at the table's end, then takes the next free row
  // or scrolls one.
  if (!source_->DoIsEmpty() && source_->DoLast()) FillAround(RowCount() - 1);
  const int n = RowCount();
  if (filled_ < n) {
    active_ = filled_;
    ++filled_;
  } else {
    std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end());
    active_ = n - 1;
  }
  cursor_row_ = -1;
  eof_ = true;
  StartInsert(true);
  SendEvent(kDataSetChanged);
}

void TTzDataSet::Edit() {
  if (state_ == DataSetState::kEdit || state_ == DataSetState::kInsert) return;
  if (!Active()) return;
  if (filled_ == 0) {
    Append();
    return;
  }
  CheckBrowseMode();
  if (!can_modify_) throw ETableError("Cannot modify a read-only dataset");
  if (!Ask(BeforeEdit)) return;
  cursor_row_ = -1;
  CursorToActiveRow();
  // The active row is reloaded from the table, so editing starts from the stored values.
  if (source_->DoRefresh()) LoadRow(active_);
  cursor_row_ = active_;
  modified_ = false;
  SetState(DataSetState::kEdit);
  Call(AfterEdit);
}

void TTzDataSet::Post() {
  if (state_ != DataSetState::kEdit && state_ != DataSetState::kInsert) {
    throw ETableError("Dataset not in edit or insert mode");
  }
  // Links write their controls' values into the row first; only then does modified_ tell whether
  // anything changed.
  SendEvent(kUpdateRecord);
  if (!modified_) {
    // Nothing to write: leave the state as Cancel does, without events.
    bool inserting = state_ == DataSetState::kInsert;
    LeaveEditState();
    if (inserting) {
      cursor_row_ = -1;
      // An unsaved insert returns the window to the record saved by Insert or Append.
      if (source_->GoToBookmark(source_->saved_bookmark_) == 0 && !source_->DoIsEmpty() &&
          source_->DoRefresh()) {
        FillAround(active_);
      } else {
        ClearWindow();
      }
      SendEvent(kDataSetChanged);
    }
    return;
  }
  SendEvent(kCheckBrowseMode);
  // A veto reloads the active row from the source and keeps the edit or insert state.
  if (!Ask(BeforePost)) {
    LoadRow(active_);
    SendEvent(kDataSetChanged);
    return;
  }
  bool done;
  if (state_ == DataSetState::kEdit) {
    cursor_row_ = -1;
    CursorToActiveRow();
    StoreRowToTable(active_);
    done = source_->DoPost();
  } else {
    StoreRowToTable(active_);
    done = source_->DoInsert();
  }
  // On a failed write the state and row are left as they were.
  if (!done) return;
  int32_t bookmark = 0;
  source_->GetBookmark(bookmark);
  // The posted row now carries the record's bookmark and counts as a stored record.
  std::memcpy(ActiveRowData() + flag_offset_ + 1, &bookmark, sizeof bookmark);
  ActiveRowData()[flag_offset_] = kBookmarkRecord;
  LeaveEditState();
  cursor_row_ = active_;
  source_->Resync();
  Call(AfterPost);
}

void TTzDataSet::Cancel() {
  if (state_ != DataSetState::kEdit && state_ != DataSetState::kInsert) return;
  SendEvent(kCheckBrowseMode);
  if (!Ask(BeforeCancel)) return;
  bool inserting = state_ == DataSetState::kInsert;
  cursor_row_ = -1;
  // An insert returns to the saved bookmark; an edit stays on its own record, which is then
  // reread.
  if (inserting) {
    source_->GoToBookmark(source_->saved_bookmark_);
  } else {
    CursorToActiveRow();
  }
  modified_ = false;
  SetState(DataSetState::kBrowse);
  if (!source_->DoIsEmpty() && source_->DoRefresh()) {
    FillAround(active_);
  } else {
    ClearWindow();
  }
  SendEvent(kDataSetChanged);
  Call(AfterCancel);
}

void TTzDataSet::MarkRecord(bool deleted) {
  if (!Active()) throw ETableError("Cannot perform this operation on a closed dataset");
  // Marking an unsaved insert just cancels it.
  if (state_ == DataSetState::kInsert) {
    Cancel();
    return;
  }
  if (filled_ == 0) throw ETableError("Cannot perform this operation on an empty dataset");
  SendEvent(kCheckBrowseMode);
  if (!Ask(deleted ? BeforeDelete : BeforeRestore)) return;
  cursor_row_ = -1;
  CursorToActiveRow();
  if (!(deleted ? source_->DoDelete() : source_->DoRestore())) return;
  // The mark shows at once in the row, before the resync refills the window.
  ActiveRowData()[0] = deleted ? '*' : ' ';
  LeaveEditState();
  source_->Resync();
  Call(deleted ? AfterDelete : AfterRestore);
}

// ---------------------------------------------------------------------------
// TTzDataSource

TTzDataSource::TTzDataSource() : dataset_(this) {}

TTzDataSource::~TTzDataSource() {
  // Iterates over a copy, since each SetDataSource removes its link from links_.
  std::vector<TTzDataLink*> links = links_;
  for (TTzDataLink* link : links) link->SetDataSource(nullptr);
}

void TTzDataSource::Resync() {
  // Handlers of the events sent by the data set's Resync may call Resync again; the guard stops
  // that loop and is cleared even when an exception passes through.
  if (resyncing_) return;
  resyncing_ = true;
  try {
    dataset_.Resync();
  } catch (...) {
    resyncing_ = false;
    throw;
  }
  resyncing_ = false;
}

void TTzDataSource::AddLink(TTzDataLink* link) {
  links_.push_back(link);
  dataset_.UpdateRowCount();
  // The first link starts a resync so the window is filled for it.
  if (links_.size() == 1) Resync();
}

void TTzDataSource::RemoveLink(TTzDataLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
  dataset_.UpdateRowCount();
}

}  // namespace sv
