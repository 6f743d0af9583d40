// Walking the result lines with the comparison window's buttons, and the
// chips they paint.
#include "match/result_browsing.h"

#include <gtest/gtest.h>

#include "match/colour.h"
#include "match/match_fixture.h"
#include "testlib/error_capture.h"

namespace sv {
namespace {

// AllChips reads each result line in order as a pair of source and result chip colours; Lines
// returns the table to its top afterwards.
class ResultBrowsingTest : public svtest::MatchTest {
 protected:
  std::vector<ChipPair> AllChips() {
    std::vector<ChipPair> out;
    for (const auto& l : Lines(tables->results)) out.push_back({l.s_tcolor, l.r_tcolor});
    return out;
  }
};

TEST_F(ResultBrowsingTest, PreviousAndNextStayWithinTheLines) {
  ASSERT_EQ(match->calcbutnClick("Madeira", "1000", 10), MatchOutcome::kListed);
  const auto chips = AllChips();
  // At least three lines are needed so that Previous from the last line lands on a middle one.
  ASSERT_GE(chips.size(), 3u);
  CompareSteps compare(tables->results);
  EXPECT_EQ(compare.FormShow(), chips[0]);
  EXPECT_EQ(compare.Previous(), chips[0]) << "the first line stays";
  for (size_t i = 1; i < chips.size(); ++i) EXPECT_EQ(compare.Next(), chips[i]) << i;
  // Next on the last line keeps the last pair and does not leave the table at end-of-file.
  EXPECT_EQ(compare.Next(), chips.back()) << "Next Match Pair on the last line";
  EXPECT_EQ(compare.Next(), chips.back());
  EXPECT_FALSE(tables->results.dEOF());
  EXPECT_EQ(compare.Previous(), chips[chips.size() - 2]);
  // Ok leaves the results on the line reached, so the current chips are those of the
  // second-to-last line.
  compare.Ok();
  EXPECT_EQ(ChipsOfCurrentResult(tables->results), chips[chips.size() - 2]);
  EXPECT_EQ(AllChips(), chips) << "writing the lines back changes none of them";
}

TEST_F(ResultBrowsingTest, AnEmptyResultListShowsBlackAndTouchesNothing) {
  svtest::ErrorCapture errors;
  // Yellow at tolerance 5 matches nothing, so the result table is empty. Every step then returns a
  // zero ChipPair and raises no engine error.
  ASSERT_EQ(match->BlenderMatch(PackColour(255, 255, 0), 5), MatchOutcome::kZeroMatches);
  CompareSteps compare(tables->results);
  EXPECT_EQ(compare.FormShow(), ChipPair{});
  EXPECT_EQ(compare.Next(), ChipPair{});
  EXPECT_EQ(compare.Previous(), ChipPair{});
  compare.Ok();
  EXPECT_EQ(tables->results.RecCount(), 0);
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

TEST_F(ResultBrowsingTest, TheSingleChipPacksTheMasterThreadsComponents) {
  TTzDbf& m = tables->manthread;
  m.SetOrderTo(0);
  m.GoTop();
  m.SetLongField("t_red", 255);
  m.SetLongField("t_green", 0);
  m.SetLongField("t_blue", 0);
  ReplaceLocked(m);
  EXPECT_EQ(ChipOfMasterThread(m), 255);
  m.SetLongField("t_green", 128);
  m.SetLongField("t_blue", 1);
  ReplaceLocked(m);
  // 255, 128, 1 packs as 255 + 32768 + 65536 = 98559.
  EXPECT_EQ(ChipOfMasterThread(m), 255 + 128 * 256 + 65536);
  ScompOk(m);
  EXPECT_EQ(ChipOfMasterThread(m), 255 + 128 * 256 + 65536);
  // Going to the last record and skipping once leaves the table at end-of-file, where the chip is
  // 0 and ScompOk raises no error.
  m.Go(m.RecCount());
  m.Skip(1);
  ASSERT_TRUE(m.dEOF());
  svtest::ErrorCapture errors;
  EXPECT_EQ(ChipOfMasterThread(m), 0);
  ScompOk(m);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace sv
