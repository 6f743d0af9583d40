/*
 * Tests for the master-thread scan. Each test writes rows into a fresh master table through the
 * fixture's Open, which must find the master fields before any search runs. It then calls
 * FindSourceThread or ScanMasterTable with that open table and the fields found. The tests check
 * which record a keyed lookup picks, how the scan filters and orders the matching own threads,
 * what a table without the required fields reports, and that a cut-short file comes back as an
 * engine error.
 */
#include "match/master_scan.h"

#include <gtest/gtest.h>

#include "engine/error.h"
#include "match/source_key.h"
#include "match/program_tables.h"
#include "testlib/error_capture.h"
#include "testlib/master_rows.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

using Row = svtest::MasterRow;

// Open is the only place that fills table_ and fields_, so every test here except the
// missing-field one must call it first; dir_ holds the folder where the table file lives.
class MasterScanTest : public ::testing::Test {
 protected:
  // Writes the rows into a master table and opens it as the program does.
  void Open(const std::vector<Row>& rows) {
    const std::string path = dir_.File("mnthread.svx");
    ASSERT_TRUE(CreateDBF(path, FieldSpecsOf(kManthreadFile)));
    ASSERT_TRUE(OpenDbf(table_, path, true));
    ASSERT_TRUE(svtest::AppendMasterRows(table_, rows));
    std::string missing;
    // missing gets the name of the absent field and is streamed into the failure message, so a
    // broken layout names the field it lacks.
    ASSERT_TRUE(FindMasterFields(table_, &fields_, &missing)) << missing;
  }

  svtest::TempDir dir_;
  DbfTable table_;
  MasterFields fields_;
};

TEST_F(MasterScanTest, FindsTheFirstLiveRecordWithTheKey) {
  // The first row is a deleted MADEIRA 1000, so finding BLACK shows deleted rows are passed over;
  // the POLY row with the same number comes later and is not reached.
  Open({
      {"MADEIRA", "RAYON", "GONE", "1000", 1, 1, 1, true},
      {"MADEIRA", "RAYON", "BLACK", "1000", 40, 41, 42},
      {"MADEIRA", "POLY", "OTHER BLACK", "1000", 9, 9, 9},
      {"ARC", "POLY", "WHITE", "10", 236, 244, 251},
      {"ARC", "RAYON", "NAVY", "10", 66, 69, 73},
  });
  SourceThread s;
  ASSERT_TRUE(FindSourceThread(table_, fields_, SourceKey("Madeira", "1000"), false, &s));
  ASSERT_TRUE(s.found);
  // The name comes back padded to its field width of 20 characters.
  EXPECT_EQ(s.name, "BLACK               ");
  EXPECT_EQ(s.colour.red, 40);
  // The packed colour is red + 256 * green + 65536 * blue, so 40, 41, 42 gives 40 + 10496 +
  // 2752512 = 2763048.
  EXPECT_EQ(s.colour.packed, 40 + 256 * 41 + 65536 * 42);
  EXPECT_EQ(s.blue, 42);

  // The ARC key carries the type, so RAYON 10 is not POLY 10.
  ASSERT_TRUE(FindSourceThread(table_, fields_, ArcKey("ARC Rayon", "10"), true, &s));
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.name.substr(0, 4), "NAVY");
  ASSERT_TRUE(FindSourceThread(table_, fields_, ArcKey("ARC Poly", "10"), true, &s));
  EXPECT_EQ(s.name.substr(0, 5), "WHITE");

  // The number is compared over its whole 8 characters: 100 is not 1000.
  ASSERT_TRUE(FindSourceThread(table_, fields_, SourceKey("Madeira", "100"), false, &s));
  EXPECT_FALSE(s.found);
  // The plain SourceKey form with the flag false does not reach the ARC Rayon row, which the
  // ArcKey form with true found above.
  ASSERT_TRUE(FindSourceThread(table_, fields_, SourceKey("ARC Rayon", "10"), false, &s));
  EXPECT_FALSE(s.found);
}

TEST_F(MasterScanTest, ListsAcceptedOwnThreadsInResultOrder) {
  Open({
      {"OSTRA", "POLY", "FAR", "1001", 0, 0, 255},
      {"OSTRA", "POLY", "NINE", "9", 250, 10, 10},
      {"MADEIRA", "RAYON", "SAME", "1", 255, 0, 0},
      {"OSTRA", "POLY", "TEN", "10", 250, 10, 10},
      {"OSTRA", "POLY", "DELETED", "11", 255, 0, 0, true},
      {"OSTRA", "POLY", "EXACT", "2000", 255, 0, 0},
      {"OSTRA", "POLY", "NEAR", "1", 250, 10, 10},
  });
  std::vector<MatchLine> lines;
  int32_t scanned = 0;
  // Against pure red at tolerance 10, six of the seven rows are counted and the deleted one is
  // not. The exactly red MADEIRA row and the far blue OSTRA row are both left out of the lines.
  ASSERT_TRUE(ScanMasterTable(table_, fields_, ToLab(255, 0, 0), 10, &lines, &scanned));
  EXPECT_EQ(scanned, 6);
  ASSERT_EQ(lines.size(), 4u);
  // Match value first; equal values by the 8-character number, byte by byte,
  // so "1" < "10" < "9".
  EXPECT_EQ(lines[0].name.substr(0, 5), "EXACT");
  EXPECT_EQ(lines[0].match, 0);
  EXPECT_EQ(lines[1].color, "1       ");
  EXPECT_EQ(lines[2].color, "10      ");
  EXPECT_EQ(lines[3].color, "9       ");
  // The three near rows all hold 250,10,10, so they share a match value of 4 and are ordered by
  // number alone.
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(lines[i].match, 4);
  EXPECT_EQ(lines[1].red, 250);
  EXPECT_EQ(lines[1].packed, 250 + 256 * 10 + 65536 * 10);
}

TEST_F(MasterScanTest, ReportsTablesWithoutTheMasterFields) {
  const std::string path = dir_.File("other.svx");
  ASSERT_TRUE(CreateDBF(path, {{"t_company", 'C', 12, 0}, {"t_colour", 'C', 8, 0}}));
  DbfTable t;
  ASSERT_TRUE(OpenDbf(t, path, true));
  MasterFields f;
  std::string missing;
  EXPECT_FALSE(FindMasterFields(t, &f, &missing));
  EXPECT_EQ(missing, "T_TYPE");
}

TEST_F(MasterScanTest, AShortFileIsAnEngineError) {
  Open({{"OSTRA", "POLY", "A", "1", 1, 2, 3}, {"OSTRA", "POLY", "B", "2", 1, 2, 3}});
  // Closing and reopening makes the truncation below act on a file whose header already records
  // two rows.
  ASSERT_TRUE(CloseDbf(table_));
  ASSERT_TRUE(OpenDbf(table_, dir_.File("mnthread.svx"), true));
  // Cut the second record short under the open table, which still counts two.
  ASSERT_EQ(table_.file.Truncate(static_cast<int64_t>(svtest::ReadBytes(dir_.File("mnthread.svx")).size()) - 30), 0);

  // ErrorCapture collects the engine errors raised while it lives, so last() is the error from the
  // failed scan.
  svtest::ErrorCapture errors;
  std::vector<MatchLine> lines;
  EXPECT_FALSE(ScanMasterTable(table_, fields_, ToLab(1, 2, 3), 10, &lines));
  EXPECT_EQ(errors.last().code, 213);
}

}  // namespace
}  // namespace sv
