/*
 * Builds svmatch's answer. ListMatches reads the tolerance unless the request gives one, opens the
 * master table, takes the source colour from a master record or from the request's own components,
 * and lets ScanMasterTable collect the accepted threads. Every failure on the way is thrown as a
 * Stop or an engine ETableError and caught once in ListMatches, which turns it into a status and
 * message with no lines. ListingLines formats the result as aligned columns or as tab-separated
 * lines.
 */
#include "match/match_listing.h"

#include <string_view>

#include "engine/engine_state.h"
#include "engine/error.h"
#include "match/colour.h"
#include "match/program_tables.h"
#include "match/source_key.h"
#include "support/codepage.h"
#include "support/numbers.h"
#include "support/text.h"

namespace sv {
namespace {

// Source company and number of a colour-dialog request.

// Ends a listing early with its status and message.
struct Stop {
  int status;
  std::string message;
};

std::string Trimmed(std::string_view field) { return TrimRightText(field); }

// Pads ANSI text to a column width; the terminal sees one column per byte of
// the ANSI code page, whatever UTF-8 makes of it.
std::string Column(std::string_view text, size_t width) {
  // Text as wide as the column or wider is kept whole, so a long value pushes later columns right;
  // Column("#", 8) gives "#" and seven spaces.
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string RgbText(int red, int green, int blue) {
  return std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue);
}

// The record-count switch is global, so it is set only around OpenDbf and put back to its former
// value before a failed open is thrown as a Stop.
void OpenTable(DbfTable& t, const std::string& path) {
  // The program's tables repair a stale record count when they open.
  const bool previous = Switches().fix_rec_count;
  Switches().fix_rec_count = true;
  const bool ok = OpenDbf(t, path, true);
  Switches().fix_rec_count = previous;
  if (!ok) throw Stop{kTableFailure, ""};
}

// perc_limit of the first live settings record.
int ReadTolerance(const std::string& dir) {
  DbfTable t;
  const std::string path = dir + "/" + std::string(kParamsFile);
  OpenTable(t, path);
  const int field = FieldNo(t, "perc_limit");
  if (field == 0) throw Stop{kBadRequest, path + " has no field PERC_LIMIT; give --tolerance"};
  // Records are read in file order from 1 to record_count; the first whose first byte is not the
  // '*' deletion mark decides, and later records are never read.
  for (int32_t n = 1; n <= t.record_count; ++n) {
    if (!GetDbfRecord(t, n)) throw Stop{kTableFailure, ""};
    if (t.record[0] == '*') continue;
    ScatterRecord(t);
    const double value = fv::Number(t, field);
    // Only whole numbers within the tolerance bounds pass: 12.5 fails because it differs from its
    // int cast 12, and the raw field text is quoted back in the message.
    if (value < kMinTolerance || value > kMaxTolerance || value != static_cast<int>(value)) {
      throw Stop{kBadRequest, "perc_limit of " + path + " is " +
                                  AnsiToUtf8(TrimText(RecordFieldText(t, field))) +
                                  ", not a tolerance from 5 to 30; give --tolerance"};
    }
    return static_cast<int>(value);
  }
  throw Stop{kBadRequest, path + " holds no settings record; give --tolerance"};
}

void List(const MatchRequest& r, MatchListing& out) {
  const int tolerance = r.tolerance ? *r.tolerance : ReadTolerance(r.data);

  DbfTable t;
  const std::string path = r.data + "/" + std::string(kManthreadFile);
  OpenTable(t, path);
  MasterFields fields;
  std::string missing;
  if (!FindMasterFields(t, &fields, &missing)) {
    throw Stop{kTableFailure, path + " has no field " + missing};
  }

  ThreadColour colour;
  // red alone selects a custom colour, so green and blue must be set whenever red is.
  if (r.red) {
    colour = ColourOfPacked(PackColour(*r.red, *r.green, *r.blue));
    out.source = "Source: " + std::string(kCustomListCompany) + " " +
                 TrimLeftText(IntToTextWidth(static_cast<int32_t>(colour.packed), 8)) + ", RGB " +
                 RgbText(*r.red, *r.green, *r.blue);
  } else {
    const bool arc = IsArcRequest(*r.palette);
    // An ARC palette looks up company + type + colour number through ArcKey, any other palette
    // company + colour number through SourceKey; the same flag tells FindSourceThread which fields
    // the key covers.
    const std::string key = arc ? ArcKey(*r.palette, *r.number) : SourceKey(*r.palette, *r.number);
    SourceThread source;
    if (!FindSourceThread(t, fields, key, arc, &source)) throw Stop{kTableFailure, ""};
    // A false return above is an engine failure; found false only means that no live record begins
    // with the key.
    if (!source.found) throw Stop{kNoColorInfo, "No Color Info on File"};
    colour = source.colour;
    // An ARC source keeps the palette text as its company, as result lines show it.
    out.source = "Source: " + Trimmed(SourceCompany(*r.palette)) + " " +
                 Trimmed(TrimLeftText(SourceNumber(*r.number))) + " (" + Trimmed(source.type) +
                 ", " + Trimmed(source.name) + "), RGB " +
                 RgbText(source.red, source.green, source.blue);
  }
  out.source += "; tolerance " + std::to_string(tolerance);

  if (!ScanMasterTable(t, fields, ToLab(colour), tolerance, &out.lines)) {
    throw Stop{kTableFailure, ""};
  }
  if (out.lines.empty()) throw Stop{kZeroMatches, "Zero Matches Found at Current Tolerance"};
}

}  // namespace

MatchListing ListMatches(const MatchRequest& request) {
  MatchListing listing;
  // Engine failures arrive as exceptions instead of halting.
  const bool raise = RaiseErrors();
  SetRaiseErrors(true);
  try {
    List(request, listing);
  } catch (const Stop& stop) {
    listing.status = stop.status;
    listing.message = stop.message;
    // Lines gathered before the failure are dropped, so a status other than kListed never comes
    // with lines.
    listing.lines.clear();
  } catch (const ETableError& e) {
    std::string text = AnsiToUtf8(e.what());
    // Every carriage return is removed, so engine text broken with "\r\n" reaches the terminal
    // with plain "\n".
    for (size_t cr; (cr = text.find('\r')) != std::string::npos;) text.erase(cr, 1);
    listing.status = kTableFailure;
    listing.message = text;
    listing.lines.clear();
  }
  SetRaiseErrors(raise);
  return listing;
}

std::vector<std::string> ListingLines(const MatchListing& listing, bool tsv) {
  std::vector<std::string> out;
  if (!tsv) {
    out.push_back(listing.source);
    out.emplace_back();
    // The titles use the row widths: "  %  " covers the 3-wide match value and its two-space gap.
    out.push_back("  %  " + Column("#", 8) + "  " + Column("NAME", 20) + "  " +
                  Column("TYPE", 12) + "  RGB");
  }
  for (const MatchLine& l : listing.lines) {
    if (tsv) {
      out.push_back(std::to_string(l.match) + "\t" + Trimmed(l.color) + "\t" + Trimmed(l.name) +
                    "\t" + Trimmed(l.type) + "\t" + RgbText(l.red, l.green, l.blue));
    } else {
      out.push_back(IntToTextWidth(l.match, 3) + "  " + Column(Trimmed(l.color), 8) + "  " +
                    Column(Trimmed(l.name), 20) + "  " + Column(Trimmed(l.type), 12) + "  " +
                    RgbText(l.red, l.green, l.blue));
    }
  }
  return out;
}

}  // namespace sv
