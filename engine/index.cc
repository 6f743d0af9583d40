/*
 * Keeps the multi-tag index file of a work area: opens its tags and compiles their key and FOR
 * expressions, builds a new file from tag definitions, moves through key order, seeks keys and
 * keeps keys in step as records are appended or replaced. Every path makes its keys through
 * KeyOfBuffers, from the record scattered into the area's buffers. Building reads each record once
 * for all tags, copies keys that only join character fields straight from the stored record, and
 * may sort large tags on a second thread while the first is written. A replace needs NoteOldKeys
 * before the buffers change and CompareKeys after; without the note CompareKeys only re-syncs the
 * controlling tag. The engine reaches these operations through the table that InstallIndexHooks
 * fills.
 */
#include "engine/index.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <new>
#include <system_error>
#include <thread>

#include "engine/dates.h"
#include "engine/error.h"
#include "engine/error_codes.h"
#include "engine/expression.h"
#include "engine/hooks.h"
#include "engine/index_check.h"
#include "engine/work_area.h"
#include "support/codepage.h"
#include "support/file_names.h"
#include "support/files.h"
#include "support/sysfile.h"
#include "support/text.h"
#include "support/vector_unit.h"

namespace sv {

using namespace mdx;

namespace {

// The index's own reporting step: with error checking off the caller gets
// the exception, so that a failed open can be told from a missing file.
void IndexReport(int code, const std::string& text) {
  // The report comes first in both modes; the throw only adds an exception carrying the full text
  // and code.
  ReportError(code, text);
  if (!ErrorChecking()) throw ETableError(FullErrorText(code, text), code);
}


// A slash, backslash or drive colon means the name already carries a folder, so IndexFileName
// leaves it where it is.
bool HasSeparator(std::string_view s) {
  return s.find_first_of("/\\:") != std::string_view::npos;
}

// Only '/' is looked for; the folder keeps its trailing slash so a name can be appended directly,
// e.g. "data/ORDERS.DBF" gives "data/", and a path without one gives an empty folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Writes exactly key_length bytes of one tag's key to out. The FOR condition is tested first:
// false gives kNoKey without evaluating the key, and either evaluation answering nullptr gives
// kFailed. Character keys are cut or blank-padded to the key length and translated to the OEM page
// when the area translates; numeric keys are packed with the key expression's decimals, any other
// key as a date.
KeySource::Result KeyOfBuffers(WorkArea& a, OpenTag& t, uint8_t* out) {
  if (t.for_expr != nullptr) {
    const void* v = EvaluateExpr(t.for_expr);
    if (v == nullptr) return KeySource::kFailed;
    int32_t yes;
    // An L result is a 32-bit integer, 1 or 0, copied out rather than read through a cast pointer.
    std::memcpy(&yes, v, sizeof yes);
    if (yes == 0) return KeySource::kNoKey;
  }
  const void* v = EvaluateExpr(t.key_expr);
  if (v == nullptr) return KeySource::kFailed;
  const IndexTag& tag = *t.tag;
  const int klen = tag.key_length();
  if (tag.key_type() == kCharKey) {
    const char* text = static_cast<const char*>(v);
    // The scan stops at the 255-character result limit; a 12-character value in a 10-byte key
    // keeps its first 10 characters.
    const size_t n = std::min(strnlen(text, 255), static_cast<size_t>(klen));
    std::memcpy(out, text, n);
    // Shorter values (trimmed fields) are padded as the field would be.
    std::memset(out + n, ' ', static_cast<size_t>(klen) - n);
    // The padding is translated along with the text, so the whole key is in the OEM page.
    if (a.translate) AnsiToOemBuffer(out, static_cast<size_t>(klen));
  } else {
    double d;
    std::memcpy(&d, v, sizeof d);
    if (tag.key_type() == kNumericKey) {
      // t.decimals comes from ExprDecimals when the tag is opened or prepared.
      PackNumber(d, t.decimals, out);
    } else {
      PackDate(d, out);
    }
  }
  return KeySource::kKey;
}

namespace {

// Keys of the records on file, read one by one into the area's buffers (for the
// build and for the check).
class RecordKeys : public KeySource {
 public:
  RecordKeys(WorkArea& a, OpenTag& t) : a_(a), t_(t) {}
  // Reads the record from the table and scatters it, so the area's cursor and buffers are left on
  // that record; the caller puts them back.
  Result KeyOf(int32_t record, uint8_t* out) override {
    if (!GetDbfRecord(a_, record)) return kFailed;
    ScatterRecord(a_);
    return KeyOfBuffers(a_, t_, out);
  }

 private:
  WorkArea& a_;
  OpenTag& t_;
};

// Keeps the area's cursor and buffers across work that reads other records.
class SavedCursor {
 public:
  explicit SavedCursor(WorkArea& a)
      : a_(a), record_(a.record), values_(a.values), current_(a.current), eof_(a.eof), bof_(a.bof) {}
  // Restores all five values on scope exit, also when an error path returns early, as the
  // key-length check in OpenIndexFile does.
  ~SavedCursor() {
    a_.record = record_;
    a_.values = values_;
    a_.current = current_;
    a_.eof = eof_;
    a_.bof = bof_;
  }

 private:
  WorkArea& a_;
  std::vector<uint8_t> record_;
  std::vector<uint8_t> values_;
  int32_t current_;
  bool eof_, bof_;
};

// ReleaseExpr also clears the member, so a second call from the AreaIndex or NewTag destructor
// does nothing.
void ReleaseTag(OpenTag& t) {
  if (t.key_expr != nullptr) ReleaseExpr(t.key_expr);
  if (t.for_expr != nullptr) ReleaseExpr(t.for_expr);
}

// A key's text for messages.
std::string KeyText(OpenTag& t) {
  // Re-evaluates the key on the current buffers, trailing blanks cut, for error messages only.
  return TrimRightText(SEvaluate(t.key_expr));
}

// Puts one tag on the current record, as SyncIndex does.
void SyncTag(WorkArea& a, AreaIndex& ix, OpenTag& t) {
  IndexTag& tag = *t.tag;
  // Outside 1..record_count, as at end of file or in an empty table, and for a record the FOR
  // condition leaves out, the tag is unpositioned and flagged at end.
  if (a.current < 1 || a.current > a.record_count) {
    tag.Unposition();
    tag.set_at_end(true);
    return;
  }
  uint8_t key[kMaxKeyLength];
  const KeySource::Result r = KeyOfBuffers(a, t, key);
  // A failed evaluation leaves the tag and its flags as they were.
  if (r == KeySource::kFailed) return;
  if (r == KeySource::kNoKey) {
    tag.Unposition();
    tag.set_at_end(true);
    return;
  }
  bool found = false;
  bool key_found = false;
  // found means this key with this record number; key_found only the key, so a key held by other
  // records but not this one gives the second message.
  if (tag.SeekRecord(key, a.current, &found, &key_found) == Step::kError) return;
  if (!key_found) {
    ReportError(err::kBeyondRange, "Key: \"" + KeyText(t) + "\" not in index: " + tag.index_name() +
                         ". [SyncIndex-1] Record: " + std::to_string(a.current));
  } else if (!found) {
    ReportError(err::kBeyondRange, "Record with key: \"" + KeyText(t) + "\" not in index: " + tag.index_name() +
                         ". [SyncIndex-2]");
  }
  if (found) {
    tag.set_at_end(false);
    tag.set_at_start(false);
  } else {
    tag.set_at_end(true);
  }
  (void)ix;
}

// Opens the file's tags; raises or reports as the open step does.
std::unique_ptr<AreaIndex> OpenIndexFile(WorkArea& a, const std::string& path, const std::string& name) {
  const std::string unable = "Unable to open index: " + name + " [OpenIndex/Set_Index_To]";
  const std::string invalid =
      "Invalid dBASE key expression or corrupted index file " + name + " [OpenIndex/Set_Index_To]";
  std::unique_ptr<AreaIndex> ix;
  try {
    // An allocation failure is reported without IndexReport, so it never raises, even with
    // checking off.
    ix = std::make_unique<AreaIndex>();
  } catch (const std::bad_alloc&) {
    ReportError(err::kNoMemory, " to allocate index header buffer [ [OpenIndex/Set_Index_To]]");
    return nullptr;
  }
  ix->file_name = name;
  const int code = ix->file.Open(path);
  if (code != 0) {
    // With checking off this raises, which lets SetIndexTo's caller tell a failed open from the
    // missing file it reports itself.
    IndexReport(code, unable);
    return nullptr;
  }
  // Tags are numbered from 1 in the file's table; a header block below kFirstFreeBlock is treated
  // as a corrupt file.
  for (int i = 1; i <= ix->file.TagsInUse(); ++i) {
    const TagEntry e = ix->file.Entry(i);
    uint8_t header[kTagHeaderUsed];
    size_t got = 0;
    if (e.header_block < kFirstFreeBlock) {
      IndexReport(err::kCorruptIndex, unable);
      return nullptr;
    }
    const int rc = ix->file.ReadBlocks(e.header_block, header, sizeof header, &got);
    // A short read counts as corrupt as well; a read error keeps its own code.
    if (rc != 0 || got != sizeof header) {
      IndexReport(rc != 0 ? rc : err::kCorruptIndex, unable);
      return nullptr;
    }
    OpenTag t;
    t.tag = std::make_unique<IndexTag>(ix->file, i, e.header_block, header, e.name, name, a.number);
    // The tag goes into the list now so that a failure below releases it.
    ix->tags.push_back(std::move(t));
    OpenTag& ot = ix->tags.back();
    IndexTag& tag = *ot.tag;
    if (!tag.Valid()) {
      IndexReport(err::kCorruptIndex, invalid);
      return nullptr;
    }
    // Stored expressions are normalised, upper case and spaces outside quotes dropped, before they
    // are checked and compiled.
    const std::string key_text = NormaliseKeyExpression(tag.expression());
    const std::string for_text = NormaliseKeyExpression(tag.condition());
    {
      // Compile errors stay quiet in this block and are cleared after it; any failure is then
      // reported once as kCorruptIndex with the invalid-expression text.
      ErrorCheckingOff quiet;
      if (key_text.empty() || CheckExpr(key_text, true) != 0 ||
          (!for_text.empty() && CheckExpr(for_text, false) != 0)) {
        ot.key_expr = nullptr;
      } else {
        ot.key_expr = AssignExpr(key_text);
        if (!for_text.empty()) ot.for_expr = AssignExpr(for_text);
      }
    }
    ClearLastError();
    // The compiled result type must match the stored key type, so a tag whose fields changed type
    // is refused.
    if (ot.key_expr == nullptr || (!for_text.empty() && ot.for_expr == nullptr) ||
        ExprType(ot.key_expr) != tag.key_type()) {
      IndexReport(err::kCorruptIndex, invalid);
      return nullptr;
    }
    ot.decimals = ExprDecimals(ot.key_expr);
    if (tag.key_type() == kCharKey) {
      // The key of a blank record must have the stored length: a tag whose
      // expression no longer fits the table's fields cannot be used.
      SavedCursor keep(a);
      BlankBuffers(a);
      // Measured up to the first zero byte, at most 255: a tag stored with length 20 over a field
      // now 15 wide gives 15 and is refused.
      const void* v = EvaluateExpr(ot.key_expr);
      const size_t len = v ? strnlen(static_cast<const char*>(v), 255) : 0;
      if (len != static_cast<size_t>(tag.key_length())) {
        IndexReport(err::kInvalidSize, "Incorrect key length: Must be 1 to 100. " + name + " [OpenIndex/Set_Index_To]");
        return nullptr;
      }
    }
    // Sized once here so NoteOldKeys can write key_length bytes into it without allocating.
    ot.old_key.assign(static_cast<size_t>(tag.key_length()), 0);
  }
  // The order is left for the caller to set.
  return ix;
}

// Runs one key-order step on the controlling tag and answers as the hook contract asks: 0 without
// index or controlling tag, on a failed step or a thrown table error; at the end, record_count + 1
// for First and Last (an empty order), the current record for Next and Prior.
int32_t Navigate(WorkArea& a, Step (IndexTag::*step)()) {
  if (a.index == nullptr) return 0;
  IndexTag* tag = a.index->controlling();
  if (tag == nullptr) return 0;
  try {
    // Cleared first so the caller's LastErrorCode afterwards speaks of this step only.
    ClearLastError();
    const Step s = (tag->*step)();
    if (s == Step::kError) return 0;
    if (s == Step::kEnd) {
      if (step == &IndexTag::First || step == &IndexTag::Last) return a.record_count + 1;
      return a.current;
    }
    return tag->record();
  } catch (const ETableError&) {
    return 0;
  }
}

bool HookOrdered(const WorkArea& a) { return a.index != nullptr && a.index->order > 0; }
int32_t HookFirst(WorkArea& a) { return Navigate(a, &IndexTag::First); }
int32_t HookLast(WorkArea& a) { return Navigate(a, &IndexTag::Last); }
int32_t HookNext(WorkArea& a) { return Navigate(a, &IndexTag::Next); }
int32_t HookPrior(WorkArea& a) { return Navigate(a, &IndexTag::Prior); }
bool HookAtEnd(const WorkArea& a) {
  // order counts from 1, so tag order - 1 is the controlling one; no index or natural order reads
  // as not at end.
  return a.index != nullptr && a.index->order > 0 && a.index->tags[static_cast<size_t>(a.index->order - 1)].tag->at_end();
}
bool HookAtStart(const WorkArea& a) {
  return a.index != nullptr && a.index->order > 0 && a.index->tags[static_cast<size_t>(a.index->order - 1)].tag->at_start();
}

// Before a replace, stores each tag's key from the old buffers and whether the FOR condition gave
// one; a failed evaluation counts as no key. The flag tells CompareKeys the keys belong to the
// coming replace.
void NoteOldKeys(WorkArea& a) {
  if (a.index == nullptr) return;
  for (OpenTag& t : a.index->tags) {
    const KeySource::Result r = KeyOfBuffers(a, t, t.old_key.data());
    t.old_has_key = r == KeySource::kKey;
  }
  a.index->old_keys_noted = true;
}

void HookSync(WorkArea& a) { SyncIndex(a); }
bool HookReindex(WorkArea& a) {
  (void)a;
  try {
    return Reindex();
  } catch (const ETableError&) {
    return false;
  }
}

}  // namespace

AreaIndex::~AreaIndex() {
  // Only the compiled expressions are freed by hand here.
  for (OpenTag& t : tags) ReleaseTag(t);
}

// No name gives the table's path or file name with .MDX; a name without extension gets .MDX, and
// one without separators goes into the table's folder: table "data/ORDERS.DBF" with name "cust"
// gives "data/cust.MDX".
std::string IndexFileName(const WorkArea& area, std::string_view file_name) {
  std::string name = TrimText(file_name);
  if (name.empty()) return ReplaceExtension(area.path.empty() ? area.file_name : area.path, ".MDX");
  if (!HasExtension(name, "/\\:")) name += ".MDX";
  if (!HasSeparator(name)) name = FolderOf(area.path.empty() ? area.file_name : area.path) + name;
  return name;
}

std::string IndexSemaphoreName(std::string_view table_file_name) {
  return ReplaceExtension(table_file_name, ".@S@");
}

// Upper-cases and drops spaces outside quotes, keeps quoted text as it is and turns either quote
// into a double quote: "upper( name ) + 'a b'" gives "UPPER(NAME)+"a b"". An unclosed quote runs
// to the end without a closing quote.
std::string NormaliseKeyExpression(std::string_view text) {
  std::string out;
  char quote = 0;
  for (char c : text) {
    if (quote != 0) {
      if (c == quote) {
        out += '"';
        quote = 0;
      } else {
        out += c;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      out += '"';
    } else if (c != ' ') {
      out += static_cast<char>(AnsiUpper(static_cast<uint8_t>(c)));
    }
  }
  return TrimText(out);
}

namespace {

// A tag of a new index file, between its definition and its tree.
struct NewTag {
  NewTag() = default;
  // Copying is deleted because the destructor releases the OpenTag's expressions; tags are held
  // through unique_ptr.
  NewTag(const NewTag&) = delete;
  NewTag& operator=(const NewTag&) = delete;
  ~NewTag() { ReleaseTag(t); }

  std::string name;
  OpenTag t;
  TagLayout layout;
  // Collects keys until FinishTag writes them; an out-of-memory add resets it and clears ok.
  std::unique_ptr<TagBuilder> builder;
  // A key that only joins character fields is copied from the record
  // without running the expression: where those fields lie.
  struct Slice {
    size_t offset, length;
  };
  // Empty when the key has to be evaluated.
  std::vector<Slice> slices;
  // Cleared by any failure while gathering or sorting; the tag is then not written.
  bool ok = true;
  // Sorted by a second thread, which fulfils `sorting`.
  bool sort_aside = false;
  // Given a value or the exception by the sorting thread; MakeIndex waits on it before writing
  // this tag.
  std::promise<void> sorting;
};

void ReportNoMemory(const WorkArea& a, int key_length) {
  // Counted in 64 bits so large tables do not overflow int: 1000 records with a 10-byte key give
  // 18000.
  ReportError(err::kNoMemory, "Additional " + std::to_string(static_cast<int64_t>(a.record_count) * (key_length + 8)) +
                                  " bytes of memory are needed. [MakeIndex]");
}

// Checks and compiles one definition; false after a reported error.
bool PrepareTag(WorkArea& a, AreaIndex& ix, const TagDefinition& def, NewTag& nt) {
  // The name is cut to kMaxTagName; the condition is checked before the key is compiled.
  nt.name = def.name.substr(0, std::min(def.name.size(), kMaxTagName));
  const std::string& name = nt.name;
  OpenTag& t = nt.t;
  const std::string condition = TrimRightText(def.condition);
  if (!condition.empty()) {
    const int code = CheckExpr(condition, false);
    if (code != 0) {
      ReportError(code, "Invalid FOR expression for " + name + " [AddIndexTag()]");
      return false;
    }
  }
  if (def.expression.size() > kMaxExpr) {
    ReportError(err::kKeyExprTooLong, "Expression length exceeds 100 bytes [AddIndexTag()]");
    return false;
  }
  // A compile error has already been reported by AssignExpr.
  t.key_expr = AssignExpr(def.expression);
  if (t.key_expr == nullptr) return false;
  const char type = ExprType(t.key_expr);
  // A key of any other type is refused as an internal error.
  if (type != kCharKey && type != kNumericKey && type != kDateKey) {
    ReportError(err::kInternal, "Wrong parser return type [AddIndexTag()]");
    return false;
  }
  if (!condition.empty()) {
    t.for_expr = AssignExpr(condition);
    if (t.for_expr == nullptr) return false;
  }
  // Numeric and date keys have fixed lengths; a character key takes the length of its value on the
  // current buffers, up to the first zero byte.
  int key_length = type == kNumericKey ? kNumericKeyLength : kDateKeyLength;
  if (type == kCharKey) {
    const void* v = EvaluateExpr(t.key_expr);
    key_length = v ? static_cast<int>(strnlen(static_cast<const char*>(v), 255)) : 0;
  }
  if (key_length < 1 || key_length > kMaxKeyLength) {
    ReportError(err::kInvalidSize, "Incorrect key length: Must be 1 to 100. [AddIndexTag()]");
    return false;
  }
  TagLayout& layout = nt.layout;
  layout.key_type = type;
  layout.key_length = key_length;
  layout.descending = def.descending;
  layout.unique = def.unique;
  layout.expression = def.expression;
  layout.condition = condition;
  t.decimals = ExprDecimals(t.key_expr);
  uint8_t header[kBlockSize];
  // The header is formatted with root 0, and tag number and header block are passed as 0, since no
  // tree or file entry exists yet.
  FormatTagHeader(layout, 0, header);
  t.tag = std::make_unique<IndexTag>(ix.file, 0, 0, header, UpperText(name), ix.file_name, a.number);

  std::vector<JoinedField> joined;
  // Only a key without FOR condition that just joins character fields is copied; each field must
  // exist, be of type C and have the width the compile saw, and one mismatch empties the list so
  // the key is evaluated.
  if (t.for_expr == nullptr && JoinedCharacterFields(t.key_expr, &joined)) {
    for (const JoinedField& j : joined) {
      if (j.field < 1 || j.field > a.field_count || a.field(j.field).type != 'C' ||
          a.field(j.field).length != j.width) {
        nt.slices.clear();
        break;
      }
      nt.slices.push_back({a.field(j.field).offset, static_cast<size_t>(j.width)});
    }
  }
  try {
    // The builder takes the record count, so a table too large for memory fails here and is
    // reported with the estimated bytes.
    nt.builder = std::make_unique<TagBuilder>(t.tag->order(), def.unique, a.record_count);
  } catch (const std::bad_alloc&) {
    ReportNoMemory(a, key_length);
    return false;
  }
  return true;
}

// The key of a tag that joins character fields, from the record as stored:
// the same bytes the expression would give, the code pages being one
// bijection (its text ends at a zero byte, and blanks fill the key).
void JoinedKey(const uint8_t* stored, bool has_zero, const NewTag& nt, uint8_t* out) {
  const size_t klen = static_cast<size_t>(nt.t.tag->key_length());
  size_t n = 0;
  for (const NewTag::Slice& s : nt.slices) {
    // Fills field after field until key_length bytes are taken: fields of 8 and 6 in a 10-byte key
    // give 8, then 2.
    const size_t take = std::min(s.length, klen - n);
    std::memcpy(out + n, stored + s.offset, take);
    n += take;
    if (n == klen) break;
  }
  // When the record holds a zero byte, the key stops at the first zero in the copied bytes, as the
  // expression's zero-terminated text would, and blanks fill the rest.
  if (has_zero) {
    if (const void* zero = std::memchr(out, 0, n)) n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - out);
  }
  std::memset(out + n, ' ', klen - n);
}

// The keys of every tag, in one pass over the records: each record is read
// once, however many tags the file has.
void GatherKeys(WorkArea& a, std::vector<std::unique_ptr<NewTag>>& tags) {
  SettleVectorUnit();
  // The evaluated tags see only the fields they read; no list: all fields.
  bool evaluate = false;
  bool join = false;
  bool some_fields = true;
  std::vector<int> fields;
  // Copied tags need no scatter; evaluated tags collect the fields their key and FOR condition
  // read. If any cannot tell, some_fields goes false and every record is scattered whole.
  for (const auto& nt : tags) {
    if (!nt->slices.empty()) {
      join = true;
      continue;
    }
    evaluate = true;
    some_fields = some_fields && FieldsRead(nt->t.key_expr, &fields) &&
                  (nt->t.for_expr == nullptr || FieldsRead(nt->t.for_expr, &fields));
  }
  // Sorted and deduplicated so each field is scattered once per record.
  std::sort(fields.begin(), fields.end());
  fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
  // The pass overwrites the buffers record by record; the cursor comes back on every return path.
  SavedCursor keep(a);
  uint8_t key[kMaxKeyLength];
  // An out-of-memory add drops only that tag's builder and marks it failed; the other tags go on.
  auto add = [&a](NewTag& nt, int32_t r, const uint8_t* k) {
    try {
      nt.builder->Add(r, k);
    } catch (const std::bad_alloc&) {
      nt.builder.reset();
      nt.ok = false;
      ReportNoMemory(a, nt.layout.key_length);
    }
  };
  for (int32_t r = 1; r <= a.record_count; ++r) {
    if (!GetStoredRecord(a, r)) {
      // Every tag is marked failed, since each would lack this record's key.
      for (auto& nt : tags) nt->ok = false;
      return;
    }
    if (join) {
      // Copied keys come from the record as stored, before any code-page change.
      const uint8_t* record = a.record.data();
      const bool has_zero = std::memchr(record, 0, a.record_length) != nullptr;
      for (auto& nt : tags) {
        if (!nt->ok || nt->slices.empty()) continue;
        JoinedKey(record, has_zero, *nt, key);
        add(*nt, r, key);
      }
    }
    if (!evaluate) continue;
    // The expressions see the record in the program's code page.
    RecordToProgramPage(a);
    if (some_fields) {
      ScatterFields(a, fields);
    } else {
      ScatterRecord(a);
    }
    for (auto& nt : tags) {
      if (!nt->ok || !nt->slices.empty()) continue;
      const KeySource::Result result = KeyOfBuffers(a, nt->t, key);
      // kNoKey, a false FOR condition, adds nothing and leaves the tag usable.
      if (result == KeySource::kFailed) nt->ok = false;
      if (result == KeySource::kKey) add(*nt, r, key);
    }
  }
}

// Writes a gathered tag's tree and header and enters it in the file.
bool FinishTag(WorkArea& a, AreaIndex& ix, NewTag& nt) {
  uint32_t root = 0;
  try {
    // Answers the root block; 0 means the tree could not be written.
    root = nt.builder->Write(ix.file);
  } catch (const std::bad_alloc&) {
    ReportNoMemory(a, nt.layout.key_length);
    return false;
  }
  if (root == 0) return false;
  TagLayout& layout = nt.layout;
  // Records whether any record gave a key.
  layout.condition_met = nt.builder->any_key();
  // Frees the gathered keys before the header is written.
  nt.builder.reset();
  uint8_t header[kBlockSize];
  FormatTagHeader(layout, root, header);
  const uint32_t header_block = ix.file.AllocateBlock();
  const int code = ix.file.WriteBlocks(header_block, header, kBlockSize);
  if (code != 0) {
    ReportError(code, " [MakeIndex]");
    return false;
  }
  // The tag enters the file's table only after its header is written, so a failed write leaves no
  // entry pointing at it.
  ix.file.AddEntry(nt.name, header_block, layout.key_type);
  return true;
}

}  // namespace

// Creates the file that IndexFileName names for the current area, closing any open index of the
// area first, and builds one tag per definition up to the first with an empty name. The new file
// is closed at the end, not opened in the area; SetIndexTo does that. True only when every
// definition became a tag; a failed one is skipped and the rest are still built.
bool MakeIndex(const std::vector<TagDefinition>& definitions, std::string_view file_name) {
  WorkArea* ap = RequireArea("MakeIndex");
  if (ap == nullptr) return false;
  WorkArea& a = *ap;
  if (a.index != nullptr) CloseIndex(a);
  const std::string name = IndexFileName(a, file_name);
  const std::string path = ResolvePathNoCase(name);
  AreaIndex ix;
  ix.file_name = name;
  const Ymd today = Today();
  // The year is stored as its offset from 1900.
  const uint8_t date[3] = {static_cast<uint8_t>(today.year - 1900), static_cast<uint8_t>(today.month),
                           static_cast<uint8_t>(today.day)};
  int code = ix.file.Create(path, BaseNameOf(a.path.empty() ? a.file_name : a.path), date);
  if (code != 0) {
    ReportError(code, " [MakeIndex]");
    return false;
  }
  bool all = true;
  std::vector<std::unique_ptr<NewTag>> tags;
  for (const TagDefinition& def : definitions) {
    if (def.name.empty()) break;
    // Tags already in the file plus those prepared are counted against kMaxTags; the first
    // definition beyond the limit ends the loop.
    if (ix.file.TagsInUse() + static_cast<int>(tags.size()) >= kMaxTags) {
      ReportError(err::kInvalidParameter, "Too many tags for " + name + " [MakeIndex]");
      all = false;
      break;
    }
    auto nt = std::make_unique<NewTag>();
    if (PrepareTag(a, ix, def, *nt)) {
      tags.push_back(std::move(nt));
    } else {
      all = false;
    }
  }
  GatherKeys(a, tags);
  // A sort touches nothing but its own tag's keys: while this thread sorts
  // and writes the first tag, a second one sorts the large tags after it, in
  // order, so that each is ready by the time its turn to be written comes.
  constexpr size_t kKeysWorthSortingAside = 4096;
  bool any_aside = false;
  // Starts at 1 because this thread sorts the first tag itself; a later tag is sent aside only
  // when ok and holding at least 4096 keys.
  for (size_t i = 1; i < tags.size(); ++i) {
    NewTag& nt = *tags[i];
    nt.sort_aside = nt.ok && nt.builder->key_count() >= kKeysWorthSortingAside;
    any_aside = any_aside || nt.sort_aside;
  }
  // Declared after tags, so it is destroyed first: a future from std::async waits for its thread
  // in its destructor, so the thread never outlives the tags it sorts.
  std::future<void> sorter;
  // hardware_concurrency answers 0 when unknown, which also keeps everything on this thread.
  if (any_aside && std::thread::hardware_concurrency() > 1) {
    try {
      // Walks the marked tags in list order, as the writing loop does, so the writer waits only
      // for the tag it needs next; each marked tag's promise gets a value or an exception.
      sorter = std::async(std::launch::async, [&tags] {
        for (const auto& t : tags) {
          if (!t->sort_aside) continue;
          try {
            t->builder->Sort();
            t->sorting.set_value();
          } catch (...) {
            t->sorting.set_exception(std::current_exception());
          }
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: each tag sorts when it is written.
    }
  }
  for (const auto& t : tags) {
    NewTag& nt = *t;
    // Waits only when the thread was started; otherwise the tag is sorted as it is written.
    if (sorter.valid() && nt.sort_aside) {
      try {
        // get rethrows the sort's exception; bad_alloc is reported here, any other passes on to
        // the caller.
        nt.sorting.get_future().get();
      } catch (const std::bad_alloc&) {
        ReportNoMemory(a, nt.layout.key_length);
        nt.ok = false;
      }
    }
    // A failed tag is skipped and the remaining tags are still written.
    if (!nt.ok || !FinishTag(a, ix, nt)) all = false;
  }
  // An error closing the file answers false even when every tag was written.
  code = ix.file.Close();
  if (code != 0) {
    ReportError(code, "Error closing index file:  " + name);
    return false;
  }
  return all;
}

// Opens the named file after closing any open index, makes the first tag controlling (0 when the
// file has none) and goes to the top in that order. When GoTop leaves an error or the index is
// gone from the area, the index is discarded and the area left without one.
bool SetIndexTo(std::string_view file_name) {
  WorkArea* ap = RequireArea("SetIndexTo");
  if (ap == nullptr) return false;
  WorkArea& a = *ap;
  if (a.index != nullptr) CloseIndex(a);
  const std::string name = IndexFileName(a, file_name);
  const std::string path = ResolvePathNoCase(name);
  if (!FileExistsName(path)) {
    ReportError(err::kFileNotFound, "SetIndexTo(" + name + ")");
    return false;
  }
  std::unique_ptr<AreaIndex> ix = OpenIndexFile(a, path, name);
  if (!ix) return false;
  ix->order = ix->tags.empty() ? 0 : 1;
  a.index = ix.release();
  if (a.index->order > 0) {
    GoTop();
    if (LastErrorCode() != 0 || a.index == nullptr) {
      // A tree that cannot be walked is as good as none.
      const int code = LastErrorCode();
      if (a.index != nullptr) {
        delete a.index;
        a.index = nullptr;
      }
      // Set again after the delete so the caller reads the code GoTop left.
      SetLastErrorCode(code);
      return false;
    }
  }
  return true;
}

// Gives two lines per tag: "NAME,descending,unique,expression" with T or F, e.g.
// "CUST,F,T,UPPER(NAME)", then the FOR condition, possibly empty. An index open in the area on the
// same path is listed from memory; any other file is opened only to read its tag headers, without
// compiling anything.
bool ReadIndexTagList(std::string_view file_name, std::vector<std::string>* lines) {
  WorkArea* ap = RequireArea("SetIndexTo");
  if (ap == nullptr) return false;
  WorkArea& a = *ap;
  lines->clear();
  const std::string name = IndexFileName(a, file_name);
  const std::string path = ResolvePathNoCase(name);
  auto emit = [&](const IndexTag& tag) {
    lines->push_back(tag.name() + (tag.descending() ? ",T," : ",F,") + (tag.unique() ? "T," : "F,") +
                     TrimText(tag.expression()));
    lines->push_back(TrimText(tag.condition()));
  };
  if (a.index != nullptr && a.index->file.path() == path) {
    for (const OpenTag& t : a.index->tags) emit(*t.tag);
    return true;
  }
  if (!FileExistsName(path)) {
    ReportError(err::kFileNotFound, "SetIndexTo(" + name + ")");
    return false;
  }
  const std::string unable = "Unable to open index: " + name + " [OpenIndex/Set_Index_To]";
  MdxFile file;
  const int code = file.Open(path);
  if (code != 0) {
    IndexReport(code, unable);
    return false;
  }
  for (int i = 1; i <= file.TagsInUse(); ++i) {
    const TagEntry e = file.Entry(i);
    uint8_t header[kTagHeaderUsed];
    size_t got = 0;
    const int rc = e.header_block < kFirstFreeBlock
                       ? err::kCorruptIndex
                       : file.ReadBlocks(e.header_block, header, sizeof header, &got);
    if (rc != 0 || got != sizeof header) {
      IndexReport(rc != 0 ? rc : err::kCorruptIndex, unable);
      return false;
    }
    IndexTag tag(file, i, e.header_block, header, e.name, name, a.number);
    emit(tag);
  }
  return true;
}

void SetOrderTo(int n) {
  WorkArea* ap = RequireArea("Set_Order_To");
  if (ap == nullptr) return;
  WorkArea& a = *ap;
  // IndexReport raises with checking off; the exception is caught so the call just returns.
  try {
    if (a.index == nullptr) {
      IndexReport(err::kIndexNotOpen, "Index not open. (DBF=" + a.file_name + ") [Set_Order_To(" + std::to_string(n) + ")]");
      return;
    }
    if (n < 0 || n > static_cast<int>(a.index->tags.size())) {
      IndexReport(err::kInvalidParameter, "Invalid Index Order Specified: SET_ORDER_TO. [Set_Order_To(" + std::to_string(n) +
                           ")] (DBF=" + a.file_name + ")");
      return;
    }
  } catch (const ETableError&) {
    return;
  }
  a.index->order = n;
  // Only the new controlling tag is put on the current record; the record itself does not move.
  if (n > 0) SyncTag(a, *a.index, a.index->tags[static_cast<size_t>(n - 1)]);
}

// The name is trimmed, cut to kMaxTagName and compared upper-cased; an empty name means natural
// order. The reports here are not in a try block, so with checking off IndexReport's exception
// reaches the caller.
void SetOrderToTag(std::string_view name) {
  WorkArea* ap = RequireArea("SetOrderToTag");
  if (ap == nullptr) return;
  WorkArea& a = *ap;
  std::string tag_name = TrimText(name);
  if (tag_name.size() > kMaxTagName) tag_name.resize(kMaxTagName);
  if (tag_name.empty()) {
    SetOrderTo(0);
    return;
  }
  if (a.index == nullptr) {
    IndexReport(err::kIndexNotOpen, "Index not open. (DBF=" + a.file_name + ") [SetOrderToTag(" + tag_name + ")]");
    return;
  }
  const std::string upper = UpperText(tag_name);
  for (size_t i = 0; i < a.index->tags.size(); ++i) {
    if (a.index->tags[i].tag->name() == upper) {
      SetOrderTo(static_cast<int>(i + 1));
      return;
    }
  }
  IndexReport(err::kInvalidParameter, "Invalid Index Order Specified: SET_ORDER_TO. [SetOrderToTag(" + tag_name +
                       ")] (DBF=" + a.file_name + ")");
}

int CurrentOrder() {
  WorkArea* a = CurrentArea();
  // 0, as for natural order, without a current area or index.
  return a != nullptr && a->index != nullptr ? a->index->order : 0;
}

// Seeks text in the controlling tag and makes the first record at or after it that RecordVisible
// admits current. Character keys compare only the given prefix, so "SMI" finds "SMITH"; numeric
// and date keys are packed and compared whole. With no match the area goes past end and the tag is
// flagged at end.
bool Find(std::string_view text) {
  WorkArea* ap = RequireArea("Find");
  if (ap == nullptr) return false;
  WorkArea& a = *ap;
  if (text.size() > kMaxKeyLength) text = text.substr(0, kMaxKeyLength);
  if (a.index == nullptr) {
    IndexReport(err::kIndexNotOpen, "Index not open. (DBF=" + a.file_name + ") [Find]");
    return false;
  }
  if (a.index->order == 0) {
    ReportError(err::kInternal, "Cannot use Find() with index order 0 (natural order) [Find]");
    return false;
  }
  if (text.empty()) return false;
  IndexTag& tag = *a.index->controlling();
  const int klen = tag.key_length();
  // Zero-filled and at least key_length bytes, which the packed numeric and date forms take up.
  std::vector<uint8_t> key(static_cast<size_t>(std::max(klen, static_cast<int>(text.size()))), 0);
  int n = klen;
  if (tag.key_type() == kCharKey) {
    n = static_cast<int>(std::min(text.size(), static_cast<size_t>(klen)));
    std::memcpy(key.data(), text.data(), static_cast<size_t>(n));
    // n is the prefix length: only the given characters are translated and compared.
    if (a.translate) AnsiToOemBuffer(key.data(), static_cast<size_t>(n));
  } else if (tag.key_type() == kNumericKey) {
    PackNumericText(text, 0, key.data());
  } else {
    PackDate(CtoD(TrimText(text)), key.data());
  }
  const Step s = tag.Seek(key.data(), n);
  if (s == Step::kError) return false;
  bool found = false;
  if (tag.positioned()) {
    for (;;) {
      const int32_t r = tag.record();
      // A record outside the table or one that cannot be read ends the walk unfound.
      if (r < 1 || r > a.record_count || !GetDbfRecord(a, r)) break;
      ScatterRecord(a);
      // Each record looked at becomes current, with both flags cleared, before the visibility test
      // reads it.
      a.eof = a.bof = false;
      if (RecordVisible(a)) {
        const bool match = tag.key_type() == kCharKey
                               ? std::memcmp(tag.key(), key.data(), static_cast<size_t>(n)) == 0
                               : tag.order().Compare(tag.key(), key.data()) == 0;
        found = match;
        break;
      }
      const Step next = tag.Next();
      if (next != Step::kOk) break;
    }
  }
  if (found) {
    tag.set_at_end(false);
    tag.set_at_start(false);
    return true;
  }
  // After a read or seek error the area stays where the walk stopped instead of going past end.
  if (LastErrorCode() != 0) return false;
  GoPastEnd(a);
  tag.set_at_end(true);
  return false;
}

// Rebuilds the area's index from its own tag definitions. The definitions and controlling tag name
// are copied first because CloseIndex frees the tags; then the file is made anew under the same
// name and reopened, the earlier current record is read back and the old controlling tag restored
// by name, natural order when there was none.
bool Reindex() {
  WorkArea* ap = RequireArea("Reindex");
  if (ap == nullptr) return false;
  WorkArea& a = *ap;
  if (a.index == nullptr) return true;
  std::vector<TagDefinition> defs;
  std::string controlling;
  try {
    for (const OpenTag& t : a.index->tags) {
      TagDefinition d;
      d.name = t.tag->name();
      d.expression = t.tag->expression();
      d.condition = t.tag->condition();
      d.descending = t.tag->descending();
      d.unique = t.tag->unique();
      defs.push_back(std::move(d));
    }
    if (a.index->order > 0) controlling = a.index->controlling()->name();
  } catch (const std::bad_alloc&) {
    ReportError(err::kNoMemory, a.file_name + " [Reindex()]");
    return false;
  }
  const std::string name = a.index->file_name;
  const int32_t current = a.current;
  CloseIndex(a);
  if (!MakeIndex(defs, name)) return false;
  if (!SetIndexTo(name)) return false;
  // The record that was current stays current.
  if (current >= 1 && current <= a.record_count) {
    if (GetDbfRecord(a, current)) {
      ScatterRecord(a);
      a.eof = a.bof = false;
    }
  }
  if (controlling.empty()) {
    SetOrderTo(0);
  } else {
    SetOrderToTag(controlling);
  }
  // Success is judged by the error code that the reopen and reorder steps leave.
  return LastErrorCode() == 0;
}

// After an append, inserts the new record's key in every tag; a tag whose FOR condition leaves the
// record out is unpositioned and flagged at end. A failing tag makes the answer false but the
// others still get their keys.
bool AppendNewKey(WorkArea& a) {
  if (a.index == nullptr) return true;
  bool ok = true;
  uint8_t key[kMaxKeyLength];
  for (size_t i = 0; i < a.index->tags.size(); ++i) {
    OpenTag& t = a.index->tags[i];
    IndexTag& tag = *t.tag;
    const KeySource::Result r = KeyOfBuffers(a, t, key);
    if (r == KeySource::kFailed) {
      ok = false;
      continue;
    }
    if (r == KeySource::kNoKey) {
      tag.Unposition();
      tag.set_at_end(true);
      continue;
    }
    bool inserted = false;
    if (tag.Insert(key, a.current, &inserted) != Step::kOk) {
      ReportError(err::kCorruptIndex, "Index file corrupted. " + tag.index_name() + " [AppendNewKey]");
      ok = false;
      continue;
    }
    tag.set_at_end(false);
    tag.set_at_start(false);
  }
  return ok;
}

bool CompareKeys(WorkArea& a) {
  if (a.index == nullptr) return true;
  AreaIndex& ix = *a.index;
  // Without noted keys nothing can be compared, so only the controlling tag is synced and the
  // error code decides the answer.
  if (!ix.old_keys_noted) {
    SyncIndex(a);
    return LastErrorCode() == 0;
  }
  // The note serves one replace: cleared before the walk, so the next replace must note again.
  ix.old_keys_noted = false;
  bool ok = true;
  uint8_t key[kMaxKeyLength];
  for (size_t i = 0; i < ix.tags.size(); ++i) {
    OpenTag& t = ix.tags[i];
    IndexTag& tag = *t.tag;
    const bool controlling = static_cast<int>(i + 1) == ix.order;
    const KeySource::Result r = KeyOfBuffers(a, t, key);
    if (r == KeySource::kFailed) {
      ok = false;
      continue;
    }
    const bool has = r == KeySource::kKey;
    // Both with matching key bytes, or both without a key; a FOR condition that turns false on the
    // new values gives has false against an old key, so the old key is removed and the tag
    // unpositioned.
    const bool same = has == t.old_has_key &&
                      (!has || std::memcmp(key, t.old_key.data(), t.old_key.size()) == 0);
    if (same) {
      // An unchanged key needs no tree work; the controlling tag is re-synced only when it does
      // not stand on this record.
      if (controlling && (!tag.positioned() || tag.record() != a.current)) SyncTag(a, ix, t);
      continue;
    }
    if (t.old_has_key) {
      bool found = false;
      if (tag.Remove(t.old_key.data(), a.current, &found) != Step::kOk) {
        ok = false;
        continue;
      }
      // In a unique tag the old record may have had no entry of its own, so only other tags report
      // a missing one.
      if (!found && !tag.unique()) {
        ReportError(err::kInternal, "Record number " + std::to_string(a.current) + " not found in index. " +
                             tag.index_name() + " [CompareKeys]");
        ok = false;
      }
    }
    if (has) {
      bool inserted = false;
      if (tag.Insert(key, a.current, &inserted) != Step::kOk) {
        ok = false;
        continue;
      }
      tag.set_at_end(false);
      tag.set_at_start(false);
    } else {
      tag.Unposition();
      tag.set_at_end(true);
    }
  }
  return ok;
}

void SyncIndex(WorkArea& a) {
  // Tags other than the controlling one are left where they are.
  if (a.index == nullptr || a.index->order == 0) return;
  SyncTag(a, *a.index, a.index->tags[static_cast<size_t>(a.index->order - 1)]);
}

// Writes every tag header, then flushes the file's buffers and syncs it to disk. A header error is
// reported and the other headers still written; a flush error ends at once without the sync.
bool FlushIndex(WorkArea& a) {
  if (a.index == nullptr) return true;
  bool ok = true;
  for (OpenTag& t : a.index->tags) {
    const int code = t.tag->WriteHeader();
    if (code != 0) {
      ReportError(code, "Error writing index file: " + t.tag->index_name() + " [SeekAndWrite]");
      ok = false;
    }
  }
  int code = a.index->file.Flush();
  if (code != 0) {
    ReportError(code, "Error writing index file: " + a.index->file_name + " [SeekAndWrite]");
    return false;
  }
  code = a.index->file.Sync();
  if (code != 0) {
    ReportError(code, "Unable to flush file [FlushFile]");
    ok = false;
  }
  return ok;
}

void CloseIndex(WorkArea& a) {
  if (a.index == nullptr) return;
  // The area's slot is emptied first; header and close errors are reported but the memory is freed
  // regardless.
  AreaIndex* ix = a.index;
  a.index = nullptr;
  for (OpenTag& t : ix->tags) {
    const int code = t.tag->WriteHeader();
    if (code != 0) ReportError(code, "Error writing index file: " + t.tag->index_name() + " [SeekAndWrite]");
  }
  const int code = ix->file.Close();
  if (code != 0) ReportError(code, "Error closing index file:  " + ix->file_name);
  delete ix;
}

namespace {


}  // namespace

// Checks each tag's tree, then each key against the key the records give, adding texts to
// problems; false when any tag fails either check. RecordKeys moves the cursor, so record, values,
// current and both flags are copied first and put back at the end.
bool CheckIndexStructure(WorkArea& area, std::vector<std::string>* problems) {
  if (area.index == nullptr) return true;
  // The check reads every record; the cursor comes back afterwards.
  const std::vector<uint8_t> record = area.record;
  const std::vector<uint8_t> values = area.values;
  const int32_t current = area.current;
  const bool eof = area.eof;
  const bool bof = area.bof;
  bool ok = true;
  for (OpenTag& t : area.index->tags) {
    std::vector<LeafEntry> entries;
    if (!CheckTagTree(area.index->file, *t.tag, problems, &entries)) ok = false;
    RecordKeys keys(area, t);
    if (!CheckTagKeys(*t.tag, entries, keys, area.record_count, problems)) ok = false;
  }
  area.record = record;
  area.values = values;
  area.current = current;
  area.eof = eof;
  area.bof = bof;
  return ok;
}

void InstallIndexHooks() {
  // IdxHooks halts before engine start, so this runs from InstallModuleHooks at startup.
  IndexHooks& h = IdxHooks();
  h.close = CloseIndex;
  h.flush = FlushIndex;
  h.ordered = HookOrdered;
  h.first = HookFirst;
  h.last = HookLast;
  h.next = HookNext;
  h.prior = HookPrior;
  h.at_end = HookAtEnd;
  h.at_start = HookAtStart;
  h.append_key = AppendNewKey;
  h.note_old_keys = NoteOldKeys;
  h.compare_keys = CompareKeys;
  h.sync = HookSync;
  h.reindex = HookReindex;
}

}  // namespace sv
