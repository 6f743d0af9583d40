/*
 * Reads the master thread table one record at a time with GetDbfRecord and takes each field as a
 * raw fixed-width slice of the record buffer. FindMasterFields must run first, to fill in the
 * field numbers that the other functions use. FindSourceThread stops at the first live record
 * whose joined key text begins with the key. ScanMasterTable scores every live record against a
 * source Lab colour, keeps those IsAccepted lets through, and sorts them. Both return false only
 * when a record cannot be read.
 */
#include "match/master_scan.h"

#include <algorithm>

#include "engine/dbf_format.h"
#include "match/source_key.h"
#include "support/numbers.h"
#include "support/vector_unit.h"

namespace sv {
namespace {

// The first byte of each record is its deletion flag.
bool IsLive(const DbfTable& t) { return t.record[0] != dbf::kDeletedFlag; }

// The colour number padded or cut to its 8 characters, the width the
// result-table tag compares.
std::string ColorKey(std::string_view color) {
  // With the 8-character width, "12" becomes "12" followed by six spaces, and a 10-character
  // number keeps only its first 8.
  std::string key(color.substr(0, kColorWidth));
  key.resize(kColorWidth, ' ');
  return key;
}

}  // namespace

// A field number of 0 means the field is missing; the search stops at the first missing field, so
// `f` may be left partly filled.
bool FindMasterFields(const DbfTable& t, MasterFields* f, std::string* missing) {
  struct Want {
    const char* name;
    int* number;
  } wants[] = {
      {"T_COMPANY", &f->company}, {"T_TYPE", &f->type}, {"T_NAME", &f->name},
      {"T_COLOR", &f->color},     {"T_RED", &f->red},   {"T_GREEN", &f->green},
      {"T_BLUE", &f->blue},
  };
  // The order of the list decides which missing name is reported when several are absent.
  for (const Want& w : wants) {
    *w.number = FieldNo(t, w.name);
    if (*w.number == 0) {
      *missing = w.name;
      return false;
    }
  }
  return true;
}

std::string_view RecordFieldText(const DbfTable& t, int n) {
  const DbfFieldDef& d = t.field(n);
  // The view points into t.record, so it holds this record's text only until the next GetDbfRecord
  // refills the buffer.
  return {reinterpret_cast<const char*>(t.record.data()) + d.offset, d.length};
}

bool FindSourceThread(DbfTable& t, const MasterFields& f, std::string_view key, bool with_type,
                      SourceThread* source) {
  *source = SourceThread();
  std::string joined;
  for (int32_t n = 1; n <= t.record_count; ++n) {
    if (!GetDbfRecord(t, n)) return false;
    if (!IsLive(t)) continue;
    joined.assign(RecordFieldText(t, f.company));
    if (with_type) joined += RecordFieldText(t, f.type);
    joined += RecordFieldText(t, f.color);
    // A prefix match on the padded fields: company "AB  " plus colour "12  " joins to "AB  12  ",
    // which the key "AB  12" matches.
    if (joined.size() < key.size() || joined.compare(0, key.size(), key) != 0) continue;
    source->found = true;
    source->company = RecordFieldText(t, f.company);
    source->type = RecordFieldText(t, f.type);
    source->name = RecordFieldText(t, f.name);
    source->color = RecordFieldText(t, f.color);
    const std::string_view red = RecordFieldText(t, f.red);
    const std::string_view green = RecordFieldText(t, f.green);
    const std::string_view blue = RecordFieldText(t, f.blue);
    source->colour = ColourOfFieldTexts(red, green, blue);
    source->red = TextToSmallInt(red);
    source->green = TextToSmallInt(green);
    source->blue = TextToSmallInt(blue);
    return true;
  }
  // Reading the whole table without a match is still a success; the caller tells the cases apart
  // through source->found.
  return true;
}

bool ScoreMasterRecord(const DbfTable& t, const MasterFields& f, const Lab& source, int tolerance,
                       MatchLine* line) {
  const std::string_view red = RecordFieldText(t, f.red);
  const std::string_view green = RecordFieldText(t, f.green);
  const std::string_view blue = RecordFieldText(t, f.blue);
  const ThreadColour colour = ColourOfFieldTexts(red, green, blue);
  const int match = MatchValueAgainst(source, colour);
  const std::string_view company = RecordFieldText(t, f.company);
  // On rejection, `line` is left untouched and the scan drops it.
  if (!IsAccepted(match, tolerance, company)) return false;
  line->match = match;
  line->company = company;
  line->type = RecordFieldText(t, f.type);
  line->name = RecordFieldText(t, f.name);
  line->color = RecordFieldText(t, f.color);
  line->red = TextToSmallInt(red);
  line->green = TextToSmallInt(green);
  line->blue = TextToSmallInt(blue);
  line->packed = colour.packed;
  return true;
}

bool ScanMasterTable(DbfTable& t, const MasterFields& f, const Lab& source, int tolerance,
                     std::vector<MatchLine>* lines, int32_t* scanned) {
  int32_t count = 0;
  SettleVectorUnit();
  for (int32_t n = 1; n <= t.record_count; ++n) {
    if (!GetDbfRecord(t, n)) return false;
    if (!IsLive(t)) continue;
    // The count includes live records that are later rejected, but not deleted ones.
    ++count;
    MatchLine line;
    if (!ScoreMasterRecord(t, f, source, tolerance, &line)) continue;
    lines->push_back(std::move(line));
  }
  if (scanned != nullptr) *scanned = count;
  // `lines` is not cleared first, so any lines it already held are sorted together with the new
  // ones.
  SortMatchLines(lines);
  return true;
}

void SortMatchLines(std::vector<MatchLine>* lines) {
  // Lower match values come first, and ties go by the padded colour key; because the sort is
  // stable, lines with equal keys keep their scan order.
  std::stable_sort(lines->begin(), lines->end(), [](const MatchLine& x, const MatchLine& y) {
    if (x.match != y.match) return x.match < y.match;
    // std::string compares its bytes as unsigned, as the index does.
    return ColorKey(x.color) < ColorKey(y.color);
  });
}

}  // namespace sv
