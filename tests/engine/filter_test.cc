// Filters as the program uses them: a stash component, an order, a company
// condition, GoTop and Skip(1).
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/table_component.h"
#include "engine/work_area.h"
#include "testlib/error_capture.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

// Each test starts from a reset engine with a seven-record stash table whose index has one order,
// MCO, on m_company + m_color, so order 1 sorts by company and then by color. Deleted records are
// hidden.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    stash_.DbfFields = {"m_company, C, 12, 0", "m_type, C, 12, 0", "m_color, C, 8, 0",
                        "m_onhand, N, 4, 0"};
    // The key is the 12-character company followed by the 8-character color. Padded companies
    // therefore group together before their colors decide the order.
    stash_.SetIndexList({"MCO,F,F,m_company + m_color", ""});
    stash_.CreateIndex = ciAlways;
    stash_.HideDeletedRecs = true;
    stash_.SetExclusive(true);
    stash_.SetDbfFileName(dir_.File("ownspool.svx"));
    stash_.SetActive(true);
    // Record numbers and on-hand counts run 1..7.
    const char* rows[][3] = {{"OSTRA", "POLY", "1003"},   {"MADEIRA", "RAYON", "1000"},
                             {"OSTRA", "POLY", "1001"},   {"MAD", "POLY", "2"},
                             {"SULKY", "RAYON", "1005"},  {"OSTRA", "RAYON", "1002"},
                             {"ZZZ", "POLY", "1"}};
    // n counts the appends, so each record's m_onhand equals its record number. That lets Walk's
    // values name records.
    int n = 0;
    for (auto& r : rows) {
      stash_.ClearRecord();
      stash_.SetCField("m_company", r[0]);
      stash_.SetCField("m_type", r[1]);
      stash_.SetCField("m_color", r[2]);
      stash_.SetLongField("m_onhand", ++n);
      stash_.Append();
    }
  }
  void TearDown() override { ResetEngine(); }

  // This is the program's own loop, GoTop and then Skip(1) until dEOF. It returns the on-hand
  // counts, which are the record numbers, in visiting order.
  std::vector<int> Walk() {
    std::vector<int> seen;
    for (stash_.GoTop(); !stash_.dEOF(); stash_.Skip(1)) {
      seen.push_back(stash_.GetLongField("m_onhand"));
    }
    return seen;
  }

  svtest::TempDir dir_;
  TTzDbf stash_{"ownspool"};
};

TEST_F(FilterTest, TheProgramsPatternVisitsExactlyTheCompanyInKeyOrder) {
  stash_.SetOrderTo(1);
  stash_.SetFilterTo("m_company = \"OSTRA\"");
  // In key order the OSTRA keys sort by color 1001, 1002, 1003, which are records 3, 6 and 1.
  EXPECT_EQ(Walk(), (std::vector<int>{3, 6, 1}));
  stash_.SetFilterTo("m_company = \"OSTRA\" .and. m_type = \"POLY\"");
  EXPECT_EQ(Walk(), (std::vector<int>{3, 1}));
  stash_.SetOrderTo(0);
  // In record order the OSTRA POLY records come as 1, then 3.
  EXPECT_EQ(Walk(), (std::vector<int>{1, 3})) << "changing the order keeps the filter";
}

TEST_F(FilterTest, EqualsComparesPrefixes) {
  stash_.SetOrderTo(1);
  // The right side's length bounds the comparison, so 'MAD' matches both MAD and MADEIRA. The
  // padded "MAD" sorts before "MADEIRA" because a space is below 'E', which gives record 4 before
  // record 2.
  stash_.SetFilterTo("m_company = 'MAD'");
  EXPECT_EQ(Walk(), (std::vector<int>{4, 2})) << "MAD and MADEIRA";
}

TEST_F(FilterTest, ABlankConditionRemovesTheFilter) {
  stash_.SetOrderTo(0);
  stash_.SetFilterTo("m_company = 'SULKY'");
  EXPECT_EQ(Walk(), (std::vector<int>{5}));
  // A condition of only spaces clears the filter, so all seven records come back.
  stash_.SetFilterTo("   ");
  stash_.GoTop();
  EXPECT_EQ(stash_.RecNo(), 1);
  EXPECT_EQ(Walk().size(), 7u);
}

TEST_F(FilterTest, TheCurrentRecordStaysUntilTheNextMove) {
  stash_.SetOrderTo(0);
  stash_.Go(5);
  // Setting the filter does not move the cursor. Record 5 (SULKY) stays current though it fails
  // the condition, and the next Skip(1) lands on record 6, the next OSTRA.
  stash_.SetFilterTo("m_company = 'OSTRA'");
  EXPECT_EQ(stash_.RecNo(), 5);
  EXPECT_EQ(stash_.GetField("m_company"), "SULKY       ");
  EXPECT_FALSE(stash_.dEOF());
  stash_.Skip(1);
  EXPECT_EQ(stash_.RecNo(), 6);
}

TEST_F(FilterTest, NoVisibleRecordGoesPastTheEndWithBlankBuffers) {
  stash_.SetFilterTo("m_company = 'NOBODY'");
  stash_.GoTop();
  EXPECT_TRUE(stash_.dEOF());
  // Past the end, the field buffers read as blanks: 12 spaces for the character field and 0 for
  // the number.
  EXPECT_EQ(stash_.GetField("m_company"), std::string(12, ' '));
  EXPECT_EQ(stash_.GetLongField("m_onhand"), 0);
}

TEST_F(FilterTest, DeletedRecordsStayHiddenThoughTheyMatch) {
  stash_.Go(3);
  // The record is deleted before the filter is set. Record 3 stays hidden even though its company
  // matches.
  stash_.DeleteRec();
  stash_.SetOrderTo(1);
  stash_.SetFilterTo("m_company = 'OSTRA'");
  EXPECT_EQ(Walk(), (std::vector<int>{6, 1}));
}

TEST_F(FilterTest, SkipPastTheLastVisibleRecordEndsThoughHiddenOnesFollow) {
  stash_.SetOrderTo(0);
  // Only records 1 and 2 pass. Skip(1) from record 2 must end the walk rather than stop on a
  // hidden record.
  stash_.SetFilterTo("m_onhand < 3");
  stash_.GoTop();
  stash_.Skip(1);
  EXPECT_EQ(stash_.RecNo(), 2);
  stash_.Skip(1);
  EXPECT_TRUE(stash_.dEOF()) << "records 3..7 are hidden";
}

TEST_F(FilterTest, AliasFieldsReadTheOtherTablesCurrentRecord) {
  TTzDbf wanted("wanted");
  wanted.DbfFields = {"company, C, 12, 0"};
  wanted.SetDbfFileName(dir_.File("wanted.dbf"));
  wanted.SetActive(true);
  wanted.ClearRecord();
  wanted.SetCField("company", "SULKY");
  wanted.Append();
  // The alias field is read from wanted's current record each time a record is tested. Replacing
  // that record's company, from SULKY to ZZZ, changes which records pass.
  stash_.SetFilterTo("m_company = wanted->company");
  EXPECT_EQ(Walk(), (std::vector<int>{5}));
  wanted.SetCField("company", "ZZZ");
  wanted.Replace();
  EXPECT_EQ(Walk(), (std::vector<int>{7}));
}

TEST_F(FilterTest, AConditionThatDoesNotCompileLeavesNoFilter) {
  stash_.SetFilterTo("m_company = 'OSTRA'");
  svtest::ErrorCapture errors;
  // The failed compile reports 351 and also drops the earlier OSTRA filter, so the walk sees all
  // seven records.
  stash_.SetFilterTo("m_company = ");
  EXPECT_EQ(errors.last().code, 351);
  EXPECT_EQ(Walk().size(), 7u);
}

}  // namespace
}  // namespace sv
