// Walking the result lines and painting their colour chips: the main
// window's navigator, the comparison window fm_compare and the single-chip
// window fm_scomp. The windows paint what these answer.
#ifndef SV_MATCH_RESULT_BROWSING_H_
#define SV_MATCH_RESULT_BROWSING_H_

#include <cstdint>

#include "engine/table_component.h"

namespace sv {

// Packed colours of a source chip and a match chip; 0 is black.
struct ChipPair {
  int32_t source = 0;
  int32_t match = 0;
  bool operator==(const ChipPair&) const = default;
};

// s_tcolor and r_tcolor of the current result line; black for both when the
// table stands on no line.
ChipPair ChipsOfCurrentResult(TTzODbf& results);

// The comparison window's buttons. On an empty result table they neither
// move nor write (there is no line to write back) and show black chips.
class CompareSteps {
 public:
  explicit CompareSteps(TTzODbf& results) : results_(results) {}
  // The current line read again.
  ChipPair FormShow();
  // "Previous Match Pair": stays on the first line at the top.
  ChipPair Previous();
  // "Next Match Pair": never leaves the last line.
  ChipPair Next();
  // OK: the current line written back.
  void Ok();

 private:
  bool OnLine();
  TTzODbf& results_;
};

// The chip of the master thread under the cursor: its red, green and blue
// texts packed. Black when the table stands on no thread.
int32_t ChipOfMasterThread(TTzODbf& manthread);
// fm_scomp's OK: the thread is written back as it is (nothing when there is
// none under the cursor).
void ScompOk(TTzODbf& manthread);

}  // namespace sv

#endif  // SV_MATCH_RESULT_BROWSING_H_
