// The inspections behind svx, called as a library on a small table.
#include "engine/inspect.h"

#include <gtest/gtest.h>

#include "engine/dbf_table.h"
#include "engine/error.h"
#include "engine/error_codes.h"
#include "engine/work_area.h"
#include "testlib/engine_fixture.h"
#include "testlib/error_capture.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

// Builds a three-record table (colors 1001, 1002, 1003) and marks record 2 deleted, so each test
// sees one hidden record that listings can show or skip.
class InspectTest : public svtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Fields are t_color C(8), t_red N(3) and t_owned L(1); the fields are set by number in this
    // same order below.
    ASSERT_TRUE(CreateDBF(table_, {{"t_color", 'C', 8, 0}, {"t_red", 'N', 3, 0}, {"t_owned", 'L', 1, 0}}));
    ASSERT_TRUE(Use(table_));
    const struct {
      const char* color;
      int red;
      bool owned;
    } rows[] = {{"1001", 200, true}, {"1002", 10, false}, {"1003", 90, true}};
    for (const auto& r : rows) {
      ClearRecord();
      fv::SetText(*CurrentArea(), 1, r.color);
      fv::SetNumber(*CurrentArea(), 2, r.red);
      fv::SetBool(*CurrentArea(), 3, r.owned);
      Append();
    }
    // Deleting record 2 (1002, red 10, not owned) is what makes visible listings and Eval skip it.
    Go(2);
    DeleteRec();
    // The areas are closed so that each inspect call opens the table file on its own, as the
    // program would.
    CloseAllAreas();
  }

  // dir_ must be declared before table_, because members are initialized in declaration order and
  // table_ asks dir_ for its path.
  svtest::TempDir dir_;
  std::string table_ = dir_.File("t.svx");
};

TEST_F(InspectTest, InfoListAndEvalShowTheTableAsTheProgramDoes) {
  inspect::Outcome info;
  ASSERT_EQ(inspect::Info(table_, info), 0);
  EXPECT_NE(info.out.find("Records: 3"), std::string::npos) << info.out;
  // The last column, 9, equals one delete-flag byte plus t_color's 8 bytes.
  EXPECT_NE(info.out.find("  2  T_RED       N        3    0       9\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Tags: none (no production index)\n"), std::string::npos);
  EXPECT_TRUE(info.notes.empty());

  inspect::Options tsv;
  tsv.tsv = true;
  inspect::Outcome visible;
  ASSERT_EQ(inspect::List(table_, tsv, visible), 0);
  // Each TSV row is record number, deletion mark, then the fields. Without `all`, deleted record 2
  // is left out.
  EXPECT_EQ(visible.out, "1\t \t1001\t200\tY\n3\t \t1003\t90\tY\n");
  tsv.all = true;
  inspect::Outcome all;
  ASSERT_EQ(inspect::List(table_, tsv, all), 0);
  EXPECT_EQ(all.out, "1\t \t1001\t200\tY\n2\t*\t1002\t10\tN\n3\t \t1003\t90\tY\n");

  inspect::Options plain;
  // Only record 1 has t_red above 100 (200 against 10 and 90), so the plain listing holds one row
  // under the header, then the count line "1 record".
  plain.filter = "t_red > 100";
  inspect::Outcome one;
  ASSERT_EQ(inspect::List(table_, plain, one), 0);
  EXPECT_EQ(one.out, "#   t_color  t_red  t_owned\n1   1001       200  Y\n1 record\n");

  inspect::Outcome values;
  ASSERT_EQ(inspect::Eval(table_, "str(t_red, 3) + t_color", {}, values), 0);
  // Record 1 gives "200" + "1001    " = "2001001    ". Record 3 gives " 90" + "1003    ". The
  // deleted record 2 yields nothing.
  EXPECT_EQ(values.out, "2001001    \n 901003    \n");
}

TEST_F(InspectTest, IndexFindAndCheck) {
  std::vector<std::string> index_list;
  std::string bad;
  // A line with only name and two flags, and no expression, is refused and handed back in `bad`.
  EXPECT_FALSE(inspect::IndexListOf({"RED,T,F"}, index_list, bad));
  EXPECT_EQ(bad, "RED,T,F");
  index_list.clear();
  ASSERT_TRUE(inspect::IndexListOf({"RED,T,F,str(t_red,3)", "OWN,F,F,t_color;t_owned"}, index_list, bad));
  // The output comes in pairs. The part after ';' becomes the condition line, and a tag without
  // one is followed by an empty line.
  EXPECT_EQ(index_list, (std::vector<std::string>{"RED,T,F,str(t_red,3)", "", "OWN,F,F,t_color", "t_owned"}));

  inspect::Outcome built;
  ASSERT_EQ(inspect::BuildIndex(table_, index_list, built), 0) << built.out;
  // str(t_red,3) gives a character key of length 3. RED's flags T,F show as "D-".
  EXPECT_NE(built.out.find("  1  RED         C       3  D-     str(t_red,3)\n"), std::string::npos) << built.out;
  EXPECT_NE(built.out.find("FOR t_owned"), std::string::npos);

  inspect::Options own;
  own.order = "OWN";
  inspect::Outcome found, missing;
  EXPECT_EQ(inspect::Find(table_, "1003", own, found), 0);
  EXPECT_EQ(found.out, "found: record 3\n");
  // Record 1002 is not owned, so it falls outside OWN's FOR condition and cannot be found even
  // though the record exists.
  EXPECT_EQ(inspect::Find(table_, "1002", own, missing), inspect::kNotFoundOrFailed)
      << "not owned: outside the tag's condition";
  EXPECT_EQ(missing.out, "not found: end of file\n");

  inspect::Options by_red;
  // The order "1" is taken by number and picks the first tag, RED, which is descending. So 1001
  // (red 200) comes before 1003 (red 90).
  by_red.order = "1";
  inspect::Outcome descending;
  ASSERT_EQ(inspect::Eval(table_, "t_color", by_red, descending), 0);
  EXPECT_EQ(descending.out, "1001    \n1003    \n");

  inspect::Outcome checked;
  EXPECT_EQ(inspect::Check(table_, checked), 0);
  // Three records are counted, including the deleted one, against the two tags built above.
  EXPECT_EQ(checked.out, "OK: 2 tags agree with 3 records\n");
}

TEST_F(InspectTest, AMissingTableIsRefusedAndAMissingIndexLeavesRecordOrder) {
  inspect::Outcome none;
  // A table that does not exist is refused with kBadArguments, and the note names the full path.
  EXPECT_EQ(inspect::Info(dir_.File("none.svx"), none), inspect::kBadArguments);
  EXPECT_EQ(none.notes, std::vector<std::string>{"no such table: " + dir_.File("none.svx")});

  // A table that never had an index passes with nothing to check.
  inspect::Outcome plain;
  // This test's fixture is fresh, so no index has been built yet.
  EXPECT_EQ(inspect::Check(table_, plain), 0);
  EXPECT_EQ(plain.out, "No production index: nothing to check.\n");

  // A production index flagged but gone: the table is shown in record
  // order, an order cannot be had, and the check says it could not check.
  std::vector<std::string> index_list;
  std::string bad;
  ASSERT_TRUE(inspect::IndexListOf({"RED,F,F,str(t_red,3)"}, index_list, bad));
  inspect::Outcome built;
  ASSERT_EQ(inspect::BuildIndex(table_, index_list, built), 0);
  // Removing t.MDX leaves the table still flagged as having a production index.
  ASSERT_EQ(std::remove(dir_.File("t.MDX").c_str()), 0);
  inspect::Outcome shown;
  // With no order requested, the missing index does not stop Eval, which walks in record order.
  EXPECT_EQ(inspect::Eval(table_, "t_color", {}, shown), 0);
  EXPECT_EQ(shown.out, "1001    \n1003    \n");
  inspect::Options ordered;
  ordered.order = "RED";
  // The error is captured, so the List call returns; only the captured error code is checked, not
  // List's result.
  svtest::ErrorCapture errors;
  inspect::Outcome refused;
  inspect::List(table_, ordered, refused);
  EXPECT_EQ(errors.last().code, err::kIndexNotOpen);

  inspect::Outcome unchecked;
  // Check returns 1 here, against 0 when there is simply no index.
  EXPECT_EQ(inspect::Check(table_, unchecked), 1);
  EXPECT_EQ(unchecked.out,
            "The table's production index is missing or cannot be read: nothing was checked.\n");
}

}  // namespace
}  // namespace sv
