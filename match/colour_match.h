// One colour-match request of the main window, from the click of "Perform
// Color Match" (or a colour picked with "Color Blender") to the result table
// holding the matching OSTRA threads, closest first. The window reads its
// controls, calls this, and shows what it leaves; the table work lives here so
// it runs without a display.
#ifndef SV_MATCH_COLOUR_MATCH_H_
#define SV_MATCH_COLOUR_MATCH_H_

#include <cstdint>
#include <optional>
#include <string>

#include "match/colour.h"
#include "match/program_tables.h"
#include "support/user_port.h"

namespace sv {

// The main window's controls as the request touches them.
class MatchView {
 public:
  virtual ~MatchView() = default;
  virtual void ClearNumberBox() = 0;
  virtual void FocusNumberBox() = 0;
  virtual void ClearPaletteText() = 0;
  virtual void RedrawResultGrid() = 0;
  // Packed colours (red + 256 green + 65536 blue); 0 shows black.
  virtual void SetChips(int32_t source, int32_t match) = 0;
};

// How a request ended.
enum class MatchOutcome {
  kListed,        // at least one line in the match table
  kZeroMatches,   // "Zero Matches Found at Current Tolerance"
  kNoColorInfo,   // the source is not in the master table
  kDuplicate,     // the pick list already holds this source
};

// Values of the clearkeep setting.
enum ClearKeep { kClearAll = 0, kKeepStash = 1, kKeepHold = 2, kKeepBoth = 3 };

class ColourMatch {
 public:
  ColourMatch(ProgramTables& tables, UserPort& port, MatchView& view);
  ColourMatch(const ColourMatch&) = delete;
  ColourMatch& operator=(const ColourMatch&) = delete;

  // "Perform Color Match": the palette list's text, the colour-number box's
  // text (already upper-cased by the box) and the track bar's position.
  MatchOutcome calcbutnClick(const std::string& palette_text, const std::string& number_text,
                             int track_position);
  // "Color Blender" after the colour dialog was accepted with `packed`. A
  // cancelled dialog makes no request at all.
  MatchOutcome BlenderMatch(int32_t packed, int track_position);

  // Retires the previous request's lines into the pick list as clearkeep says.
  void clear_move_upper_list();

  // The window's start-up resets this (its FormShow).
  void ResetCalledFromMatch() { called_from_match_ = false; }
  bool called_from_match() const { return called_from_match_; }
  bool arc_request() const { return arc_request_; }
  const std::string& source_key() const { return source_key_; }
  const std::string& arc_key() const { return arc_key_; }

 private:
  void StoreSettings();
  bool DuplicateSource();
  std::optional<ThreadColour> FindSource();
  void Scan(const ThreadColour& source, int tolerance);
  void CopyToResults(bool stash_only);
  void EndEarly();

  ProgramTables& t_;
  UserPort& port_;
  MatchView& view_;

  bool blender_flag_ = false;
  int32_t blender_color_ = 0;
  bool arc_request_ = false;
  bool called_from_match_ = false;
  std::string source_company_, source_number_, source_key_, arc_key_;
};

}  // namespace sv

#endif  // SV_MATCH_COLOUR_MATCH_H_
