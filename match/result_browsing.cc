/*
 * Reads the colour chips of the result line or master thread under a table's cursor, and moves the
 * comparison window through the result lines. Before each move, CompareSteps writes the line it
 * stands on back to the table without an index update, then moves and reads the new line. Every
 * reader answers black, that is 0, on an empty table or past its end.
 */
#include "match/result_browsing.h"

#include "match/table_locks.h"
#include "support/numbers.h"

namespace sv {

ChipPair ChipsOfCurrentResult(TTzODbf& results) {
  if (results.RecCount() == 0 || results.dEOF()) return {};
  return {results.GetLongField("s_tcolor"), results.GetLongField("r_tcolor")};
}

bool CompareSteps::OnLine() { return results_.RecCount() > 0 && !results_.dEOF(); }

ChipPair CompareSteps::FormShow() {
  if (results_.RecCount() > 0) results_.Skip(0);
  return ChipsOfCurrentResult(results_);
}

ChipPair CompareSteps::Previous() {
  if (results_.RecCount() == 0) return {};
  if (OnLine()) results_.ReplaceNoUpdate();
  results_.Skip(-1);
  return ChipsOfCurrentResult(results_);
}

ChipPair CompareSteps::Next() {
  if (results_.RecCount() == 0) return {};
  if (OnLine()) {
    results_.ReplaceNoUpdate();
    results_.Skip(1);
  }
  // A step forward from the last line lands past the end. Stepping back puts the cursor on the
  // last line again, and does the same when Next was pressed with the cursor already past the end.
  if (results_.dEOF()) results_.Skip(-1);
  return ChipsOfCurrentResult(results_);
}

void CompareSteps::Ok() {
  if (OnLine()) results_.ReplaceNoUpdate();
}

int32_t ChipOfMasterThread(TTzODbf& manthread) {
  if (manthread.RecCount() == 0 || manthread.dEOF()) return 0;
  // Red 10, green 20 and blue 30 pack as 10 + 5120 + 1966080 = 1971210, the layout ColourOfPacked
  // unpacks.
  const int64_t packed = TextToSmallInt(manthread.GetField("t_red")) +
                         int64_t{256} * TextToSmallInt(manthread.GetField("t_green")) +
                         int64_t{65536} * TextToSmallInt(manthread.GetField("t_blue"));
  // A damaged record's components may lie outside 0..255; a chip takes 24 bits.
  return static_cast<int32_t>(packed & 0xFFFFFF);
}

void ScompOk(TTzODbf& manthread) { StoreCurrentRecord(manthread); }

}  // namespace sv
