// The listing of OSTRA threads that match one source colour, read from the
// master table (and the tolerance from the settings table) in a data folder.
// The svmatch tool parses its arguments into a MatchRequest and prints what
// ListMatches answers.
#ifndef SV_MATCH_MATCH_LISTING_H_
#define SV_MATCH_MATCH_LISTING_H_

#include <optional>
#include <string>
#include <vector>

#include "match/master_scan.h"

namespace sv {

// Outcomes of a listing, which svmatch gives as its exit status.
inline constexpr int kListed = 0;
inline constexpr int kZeroMatches = 1;
inline constexpr int kBadRequest = 2;
inline constexpr int kNoColorInfo = 3;
inline constexpr int kTableFailure = 4;

struct MatchRequest {
  std::string data = ".";        // folder of the tables
  std::optional<int> tolerance;  // without it, perc_limit of the settings table
  // A source of the master table: a palette-list entry and its colour number
  // (ANSI, upper case); or a colour of its own.
  std::optional<std::string> palette;
  std::optional<std::string> number;
  std::optional<int> red, green, blue;
};

struct MatchListing {
  int status = kListed;
  // Why nothing is listed (status other than kListed), ready for a terminal:
  // UTF-8, without the tool's name.
  std::string message;
  // "Source: ..., RGB r,g,b; tolerance n" (ANSI).
  std::string source;
  std::vector<MatchLine> lines;  // closest first
};

// Finds the source, scans the master table and orders the matches. Engine
// failures end in kTableFailure with the engine's text; the reporter's raise
// switch is as before afterwards.
MatchListing ListMatches(const MatchRequest& request);

// The listing as lines of ANSI text: the source, a blank line, the titles and
// one line a thread; or, for `tsv`, one tab-separated line a thread.
std::vector<std::string> ListingLines(const MatchListing& listing, bool tsv);

}  // namespace sv

#endif  // SV_MATCH_MATCH_LISTING_H_
