// svmatch: lists the OSTRA threads that match one source colour.
//
//   svmatch [--data DIR] [--tolerance N] [--tsv]
//           (--palette NAME --number NUM | --rgb R,G,B)
//
// Reads "mnthread.svx" (and, without --tolerance, "params.svx") in DIR.
// Exit status: 0 lines listed, 1 no thread within the tolerance, 2 bad
// arguments, 3 source not in the master table, 4 the tables cannot be read.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "match/match_listing.h"
#include "match/palette_list.h"
#include "support/codepage.h"
#include "support/text.h"

namespace sv {
namespace {

// ParseArguments: the usage was asked for and shown.
constexpr int kHelpShown = -1;

// The text ends with the "Palette list:" heading so that PrintUsage can put the entries straight
// after it.
constexpr const char kUsage[] =
    "usage: svmatch [--data DIR] [--tolerance N] [--tsv]\n"
    "               (--palette NAME --number NUM | --rgb R,G,B)\n"
    "\n"
    "Lists the OSTRA threads within the tolerance of a source colour, closest first.\n"
    "  --data DIR      folder of mnthread.svx and params.svx (default: the current folder)\n"
    "  --tolerance N   largest match value listed, 5 to 30 (default: perc_limit of params.svx)\n"
    "  --tsv           lines as match, number, name, type and red,green,blue, tab-separated\n"
    "  --palette NAME  the source's thread line, one of the palette list (below)\n"
    "  --number NUM    the source's colour number in that line\n"
    "  --rgb R,G,B     a source colour of its own, each component 0 to 255\n"
    "Exit status: 0 listed, 1 no match, 2 bad arguments, 3 source not on file, 4 table error.\n"
    "\n"
    "Palette list:\n";

// PrintUsage writes kUsage and then the palette entries, wrapped at 78 columns. Each line is
// indented by two spaces, entries are separated by commas, and a newline follows the last entry.
void PrintUsage(FILE* out) {
  std::fputs(kUsage, out);
  size_t column = 0;
  for (size_t i = 0; i < kPaletteList.size(); ++i) {
    const std::string_view entry = kPaletteList[i];
    const bool last = i + 1 == kPaletteList.size();
    // A line breaks when the space, the entry and its comma would pass column 78: at column 70, a
    // 7-character entry needs 70+1+7+1 = 79, so it starts a new line. The first entry on a line
    // never breaks, so an entry wider than 78 still prints.
    if (column > 0 && column + 1 + entry.size() + 1 > 78) {
      std::fputc('\n', out);
      column = 0;
    }
    // The column advances by the character count that fprintf reports, which includes the indent
    // or the space before the entry.
    column += static_cast<size_t>(std::fprintf(out, "%s%.*s%s", column == 0 ? "  " : " ",
                                               static_cast<int>(entry.size()), entry.data(),
                                               last ? "\n" : ","));
  }
}

// Holds the request given to ListMatches and whether ListingLines writes tab-separated lines.
struct Options {
  MatchRequest request;
  bool tsv = false;
};

// Whole decimal number of at most `digits` digits; nothing otherwise.
std::optional<int> WholeNumber(std::string_view text, size_t digits) {
  // The digit limit also bounds the value: three digits give at most 999. A sign or a space fails
  // the digit check, so "+5" and " 5" are refused.
  if (text.empty() || text.size() > digits) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// ParseRgb stores the colour only when all three parts pass, so a refused --rgb leaves the request
// unchanged.
bool ParseRgb(std::string_view text, MatchRequest* o) {
  std::optional<int> parts[3];
  for (int i = 0; i < 3; ++i) {
    size_t comma = text.find(',');
    // The first two parts must be followed by a comma and the third must have none: "1,2" fails at
    // i=1, and "1,2,3,4" fails at i=2.
    if ((i < 2) == (comma == std::string_view::npos)) return false;
    std::string_view part = i < 2 ? text.substr(0, comma) : text;
    parts[i] = WholeNumber(part, 3);
    if (!parts[i] || *parts[i] > 255) return false;
    if (i < 2) text.remove_prefix(comma + 1);
  }
  o->red = parts[0];
  o->green = parts[1];
  o->blue = parts[2];
  return true;
}

// Every argument error in ParseArguments returns through here, to stderr, with kBadRequest.
int Usage(const std::string& why) {
  std::fprintf(stderr, "svmatch: %s\n", why.c_str());
  PrintUsage(stderr);
  return kBadRequest;
}

// Returns kListed when the arguments make a request, else the exit status.
int ParseArguments(int argc, char** argv, Options* options) {
  MatchRequest* o = &options->request;
  // seen_data marks an earlier --data. The other options detect a repeat from their request fields
  // being set already.
  bool seen_data = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // --help prints to stdout and returns kHelpShown, which Run turns into exit status 0.
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return kHelpShown;
    }
    if (arg == "--tsv") {
      options->tsv = true;
      continue;
    }
    // The name is checked before its value is taken, so an unknown word is reported as unknown
    // rather than as missing a value.
    if (arg != "--data" && arg != "--tolerance" && arg != "--palette" && arg != "--number" &&
        arg != "--rgb") {
      return Usage("unknown argument \"" + arg + "\"");
    }
    if (i + 1 >= argc) return Usage(arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--data") {
      if (seen_data) return Usage("--data given twice");
      seen_data = true;
      o->data = value;
    } else if (arg == "--tolerance") {
      if (o->tolerance) return Usage("--tolerance given twice");
      std::optional<int> n = WholeNumber(value, 2);
      if (!n || *n < kMinTolerance || *n > kMaxTolerance) {
        return Usage("--tolerance must be a whole number from 5 to 30");
      }
      o->tolerance = n;
    } else if (arg == "--palette") {
      if (o->palette) return Usage("--palette given twice");
      // The name is converted to the tables' code page before the lookup, and the request keeps
      // the entry from kPaletteList, not the text as typed.
      std::optional<std::string_view> entry = FindPaletteEntry(Utf8ToAnsi(value));
      if (!entry) return Usage("\"" + value + "\" is not in the palette list");
      o->palette = std::string(*entry);
    } else if (arg == "--number") {
      if (o->number) return Usage("--number given twice");
      // The number is not checked here; ListMatches decides whether it is on file.
      o->number = UpperText(Utf8ToAnsi(value));
    } else {
      // red stands for the whole of --rgb, because ParseRgb sets all three components together.
      if (o->red) return Usage("--rgb given twice");
      if (!ParseRgb(value, o)) return Usage("--rgb takes R,G,B, each a whole number 0 to 255");
    }
  }
  // --rgb rules out both --palette and --number. Without --rgb both are needed, so --palette alone
  // fails the next check.
  if (o->red && (o->palette || o->number)) {
    return Usage("give either --rgb or --palette with --number, not both");
  }
  if (!o->red && (!o->palette || !o->number)) {
    return Usage("give --palette with --number, or --rgb");
  }
  return kListed;
}

int Run(int argc, char** argv) {
  EngineStartup();
  Options o;
  if (int status = ParseArguments(argc, argv, &o); status != kListed) {
    return status == kHelpShown ? kListed : status;
  }
  const MatchListing listing = ListMatches(o.request);
  // These two messages print without the "svmatch:" prefix. Other failures get the prefix, and an
  // empty message prints nothing.
  if (listing.status == kNoColorInfo || listing.status == kZeroMatches) {
    // The program's own messages, as its dialogs show them.
    std::fprintf(stderr, "%s\n", listing.message.c_str());
    return listing.status;
  }
  if (listing.status != kListed) {
    if (!listing.message.empty()) std::fprintf(stderr, "svmatch: %s\n", listing.message.c_str());
    return listing.status;
  }
  for (const std::string& line : ListingLines(listing, o.tsv)) {
    // Lines come in the tables' code page and are converted to UTF-8 for output.
    std::printf("%s\n", AnsiToUtf8(line).c_str());
  }
  return kListed;
}

}  // namespace
}  // namespace sv

// Run's return value is the exit status described in the header.
int main(int argc, char** argv) { return sv::Run(argc, argv); }
