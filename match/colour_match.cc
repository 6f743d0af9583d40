/*
 * Runs one colour-match request over the program's tables. calcbutnClick stores the tolerance and
 * retires the previous results into the pick list. For a typed request it then derives keys from
 * the palette and number texts, or, after BlenderMatch, it uses the picked colour. It refuses a
 * source already picked and reads the source colour from the master table. Every master record is
 * then scored into the match table, and its lines are copied into the results table. Per-request
 * members (blender flag, arc flag, keys, company and number) are set before the private steps read
 * them, and dialogs, focus and chips go out through the port and view.
 */
#include "match/colour_match.h"

#include "engine/error.h"
#include "engine/work_area.h"
#include "match/colour.h"
#include "match/master_scan.h"
#include "match/result_browsing.h"
#include "match/source_key.h"
#include "match/table_locks.h"
#include "support/numbers.h"
#include "support/text.h"
#include "support/vector_unit.h"

namespace sv {
namespace {

// Tag numbers in the tables' IndexList order.
constexpr uint8_t kMasterCompanyColour = 2;  // MNCOCOL
// These numbers must follow the tables' IndexList order; a wrong number silently selects another
// tag.
constexpr uint8_t kMasterRed = 3;            // MNRED
constexpr uint8_t kMasterAll = 6;            // MNALL
constexpr uint8_t kStashAll = 7;             // MCOALL

// The fields a result line takes over from its match-table line.
constexpr const char* kCopiedTexts[] = {"t_company", "t_color", "r_company", "r_color",
                                        "r_type",    "r_location", "r_name", "stops"};
// Numbers are carried over through GetLongField and SetLongField, texts through GetField and
// SetCField.
constexpr const char* kCopiedNumbers[] = {"r_match", "s_tcolor", "r_tcolor",
                                          "r_red",   "r_green",  "r_blue"};

// A packed colour as an N(10,0) field holds it: its low three bytes.
int32_t ChipColour(int64_t packed) { return static_cast<int32_t>(packed & 0xFFFFFF); }

}  // namespace

ColourMatch::ColourMatch(ProgramTables& tables, UserPort& port, MatchView& view)
    : t_(tables), port_(port), view_(view) {}

// The settings live in one record: it is appended when the table is at end of file, such as when
// it is empty, and the current record is replaced otherwise.
void ColourMatch::StoreSettings() {
  if (t_.params.dEOF()) {
    AppendLocked(t_.params);
  } else {
    ReplaceLocked(t_.params);
  }
}

MatchOutcome ColourMatch::BlenderMatch(int32_t packed, int track_position) {
  blender_flag_ = true;
  // Only the low three bytes are kept, so 0x01FF8040 becomes 0xFF8040.
  blender_color_ = packed & 0xFFFFFF;
  // Empty texts suffice because, with the flag set, calcbutnClick skips key building and the
  // duplicate check, and FindSource uses blender_color_.
  return calcbutnClick({}, {}, track_position);
}

void ColourMatch::clear_move_upper_list() {
  TTzDbf& results = t_.results;
  const int32_t keep = t_.params.GetLongField("clearkeep");
  // A clearkeep value outside 0 to 3 matches neither branch and drops no lines before they are
  // moved.
  if (keep == kClearAll) {
    ZapLocked(results);
    view_.FocusNumberBox();
  } else if (keep == kKeepStash || keep == kKeepHold || keep == kKeepBoth) {
    ControlsOff quiet(results);
    results.GoTop();
    while (!results.dEOF()) {
      const bool stash = results.GetLField("r_inbox");
      const bool hold = results.GetLField("keeper");
      // With kKeepBoth a line is dropped only when it is neither in the stash nor held; a stash
      // line that is not held stays.
      const bool drop = keep == kKeepStash ? !stash : keep == kKeepHold ? !hold : !stash && !hold;
      if (drop) DeleteLocked(results);
      results.Skip(1);
    }
    results.GoTop();
  }

  TTzDbf& picks = t_.picklist;
  // The records of the results file are appended to the pick list.
  picks.AppendFrom(results.DbfFileName());
  if (!picks.dEOF()) {
    // A blank stops field (60 blanks) on the current pick line gets its record number, so record
    // 12 gets "12.".
    if (picks.GetField("stops") == Blanks(60)) {
      picks.SetCField("stops", std::to_string(picks.RecNo()) + ".");
    }
    ReplaceLocked(picks);
  }
  picks.Flush();
  view_.RedrawResultGrid();
  picks.GoTop();
  picks.Flush();
  // Both tables are emptied, so the next request starts with no match or result lines.
  ZapLocked(t_.matches);
  ZapLocked(results);
  // A retirement run from calcbutnClick leaves the boxes alone, because the request resets them
  // itself when it ends.
  if (!called_from_match_) {
    view_.ClearNumberBox();
    view_.FocusNumberBox();
  }
}

void ColourMatch::EndEarly() {
  view_.ClearNumberBox();
  view_.FocusNumberBox();
}

// The pick list is searched for a line of the same source (company and
// number), whatever the kind of request, walking it in record order so its
// declared tags stay as they are.
bool ColourMatch::DuplicateSource() {
  TTzDbf& picks = t_.picklist;
  // Compared as plain concatenations, so padding in the pick list's fields must match the source
  // texts exactly.
  const std::string source = source_company_ + source_number_;
  ControlsOff quiet(picks);
  picks.SetOrderTo(0);
  bool found = false;
  for (picks.GoTop(); !picks.dEOF(); picks.Skip(1)) {
    if (picks.GetField("t_company") + picks.GetField("t_color") == source) {
      found = true;
      break;
    }
  }
  if (!found) return false;
  const char answer = port_.MessageDialog("", "?", "Duplicate Source Color - Use Existing Match?",
                                          "Yes_Use_Existing No_Add_Another");
  // Either answer ends the request as a duplicate; "No_Add_Another" also appends a copy of the
  // found line with stops cleared.
  if (answer == 'N') {
    const char* texts[] = {"t_company", "t_color", "r_company", "r_color", "r_name",
                           "r_type",    "r_location"};
    const char* numbers[] = {"r_match", "s_tcolor", "r_tcolor", "refno", "r_stopno"};
    std::vector<std::string> text_values;
    std::vector<int32_t> number_values;
    for (const char* f : texts) text_values.push_back(picks.GetField(f));
    for (const char* f : numbers) number_values.push_back(picks.GetLongField(f));
    const bool inbox = picks.GetLField("r_inbox");
    const bool keeper = picks.GetLField("keeper");
    // The values were saved first because ClearRecord empties the record buffer they were read
    // from.
    picks.ClearRecord();
    for (size_t i = 0; i < std::size(texts); ++i) picks.SetCField(texts[i], text_values[i]);
    for (size_t i = 0; i < std::size(numbers); ++i) picks.SetLongField(numbers[i], number_values[i]);
    picks.SetLField("r_inbox", inbox);
    picks.SetLField("keeper", keeper);
    picks.SetCField("stops", "");
    AppendLocked(picks);
  }
  return true;
}

std::optional<ThreadColour> ColourMatch::FindSource() {
  TTzDbf& master = t_.manthread;
  // A blender colour needs no lookup, so a blender request never reaches the "No Color Info" path.
  if (blender_flag_) return ColourOfPacked(blender_color_);
  bool found;
  if (arc_request_) {
    master.SetOrderTo(kMasterAll);
    // An arc request is found by its key under kMasterAll, any other under the company-colour tag;
    // a miss gives nullopt.
    found = master.Find(arc_key_);
  } else {
    master.SetOrderTo(kMasterCompanyColour);
    found = master.Find(source_key_);
  }
  if (!found) return std::nullopt;
  return ColourOfFieldTexts(master.GetField("t_red"), master.GetField("t_green"),
                            master.GetField("t_blue"));
}

void ColourMatch::Scan(const ThreadColour& source_colour, int tolerance) {
  TTzDbf& master = t_.manthread;
  TTzDbf& matches = t_.matches;
  TTzDbf& stash = t_.ownspool;
  const Lab source = ToLab(source_colour);
  // Blender lines are recorded under the custom-list company, with the packed colour as an 8-wide
  // number text.
  const std::string t_company = blender_flag_ ? std::string(kCustomListCompany) : source_company_;
  const std::string t_color =
      blender_flag_ ? IntToTextWidth(blender_color_, 8) : TrimLeftText(source_number_);

  ControlsOff quiet_master(master);
  ControlsOff quiet_matches(matches);
  ControlsOff quiet_stash(stash);
  stash.SetOrderTo(kStashAll);
  master.SetOrderTo(kMasterRed);
  // The candidates are read from the record as the component left it, and
  // scored by the same rule as svmatch.
  const DbfTable& record = *Area(master.WorkAreaNumber());
  MasterFields fields;
  std::string missing;
  if (!FindMasterFields(record, &fields, &missing)) {
    // With a field missing, error 220 is reported and no line is written, so the request ends with
    // zero matches.
    ReportError(220, "Field '" + missing + "' not in '" + record.file_name + "' [GetField]");
  } else {
    MatchLine line;
    SettleVectorUnit();
    for (master.GoTop(); !master.dEOF(); master.Skip(1)) {
      // Records that ScoreMasterRecord does not accept are skipped, and `line` is filled only for
      // accepted ones.
      if (!ScoreMasterRecord(record, fields, source, tolerance, &line)) continue;
      matches.ClearRecord();
      matches.SetCField("t_company", t_company);
      matches.SetCField("t_color", t_color);
      // Both chip colours are cut to their low three bytes, so a damaged packed value of 16777221
      // shows as 5.
      matches.SetLongField("s_tcolor", ChipColour(source_colour.packed));
      matches.SetLongField("r_tcolor", ChipColour(line.packed));
      matches.SetCField("r_company", line.company);
      matches.SetCField("r_color", line.color);
      matches.SetCField("r_type", line.type);
      matches.SetCField("r_name", line.name);
      matches.SetLongField("r_red", line.red);
      matches.SetLongField("r_green", line.green);
      matches.SetLongField("r_blue", line.blue);
      matches.SetLongField("r_match", line.match);
      matches.SetCField("stops", "");
      // The stash is keyed by company, type and colour under kStashAll; a hit replaces the name
      // and supplies the location.
      if (stash.Find(line.company + line.type + line.color)) {
        matches.SetCField("r_location", stash.GetField("m_location"));
        matches.SetLField("r_inbox", true);
        matches.SetCField("r_name", stash.GetField("m_name"));
      } else {
        matches.SetLField("r_inbox", false);
      }
      AppendLocked(matches);
    }
  }
}

void ColourMatch::CopyToResults(bool stash_only) {
  TTzDbf& matches = t_.matches;
  TTzDbf& results = t_.results;
  ControlsOff quiet_matches(matches);
  ControlsOff quiet_results(results);
  for (matches.GoTop(); !matches.dEOF(); matches.Skip(1)) {
    const bool inbox = matches.GetLField("r_inbox");
    // With stash_only, lines not in the stash stay in the match table but are not copied to the
    // results.
    if (stash_only && !inbox) continue;
    results.ClearRecord();
    for (const char* f : kCopiedTexts) results.SetCField(f, matches.GetField(f));
    for (const char* f : kCopiedNumbers) results.SetLongField(f, matches.GetLongField(f));
    results.SetLField("r_inbox", inbox);
    AppendLocked(results);
  }
}

MatchOutcome ColourMatch::calcbutnClick(const std::string& palette_text,
                                        const std::string& number_text, int track_position) {
  WaitCursor wait(port_);
  TTzDbf& params = t_.params;
  // The track position is stored and then read back below as the tolerance, so the two always
  // agree.
  params.SetLongField("perc_limit", track_position);
  StoreSettings();
  arc_request_ = false;
  // Retirement runs only when the previous request left result lines.
  if (t_.results.RecCount() > 0) {
    called_from_match_ = true;
    clear_move_upper_list();
  }
  StoreSettings();
  ZapLocked(t_.matches);
  ZapLocked(t_.results);
  const bool stash_only = params.GetLField("stashonly");
  const int tolerance = params.GetLongField("perc_limit");

  if (!blender_flag_) {
    if (IsArcRequest(palette_text)) {
      arc_request_ = true;
      arc_key_ = ArcKey(palette_text, number_text);
    } else {
      source_key_ = SourceKey(palette_text, number_text);
    }
    source_company_ = SourceCompany(palette_text);
    source_number_ = SourceNumber(number_text);
    if (DuplicateSource()) {
      EndEarly();
      return MatchOutcome::kDuplicate;
    }
  }

  const std::optional<ThreadColour> source = FindSource();
  if (!source) {
    port_.MessageDialog("", "I", "No Color Info on File", "OK");
    EndEarly();
    return MatchOutcome::kNoColorInfo;
  }
  Scan(*source, tolerance);
  CopyToResults(stash_only);

  // This counts the match table, so a stash-only request whose results are empty still ends as
  // kListed when the match table holds lines.
  const bool none = t_.matches.RecCount() == 0;
  if (none) {
    port_.MessageDialog("Zero Match Count", "I", "Zero Matches Found at Current Tolerance", "OK");
  }
  t_.results.GoTop();
  view_.ClearNumberBox();
  view_.ClearPaletteText();
  view_.FocusNumberBox();
  // A blender request always reaches here, since it skips the duplicate check and its source
  // lookup cannot fail.
  blender_flag_ = false;
  // The chips show the results' first line, since the table was just moved to its top.
  const ChipPair chips = ChipsOfCurrentResult(t_.results);
  view_.SetChips(chips.source, chips.match);
  return none ? MatchOutcome::kZeroMatches : MatchOutcome::kListed;
}

}  // namespace sv
