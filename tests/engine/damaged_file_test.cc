// Files that once broke the engine (damaged/README.md says what each is):
// each is refused with its code or repaired, and nothing is read out of
// bounds or sized by what a damaged header claims.
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/index.h"
#include "engine/index_check.h"
#include "engine/table_component.h"
#include "engine/work_area.h"
#include "testlib/engine_fixture.h"
#include "testlib/error_capture.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

using svtest::ErrorCapture;

// Beside this source. A compiler cache may name it relative to the folder the
// tests were compiled in.
std::string DamagedFile(const std::string& name) {
  std::string here = __FILE__;
  if (here[0] != '/') here = std::string(SV_TOOLS_DIR) + "/../tests/" + here;
  return here.substr(0, here.find_last_of('/')) + "/damaged/" + name;
}

class DamagedFileTest : public svtest::EngineTest {
 protected:
  std::string CopyIn(const std::string& name) {
    const std::string path = dir_.File(name);
    svtest::WriteBytes(path, svtest::ReadBytes(DamagedFile(name)));
    return path;
  }
  int64_t SizeOf(const std::string& path) { return static_cast<int64_t>(svtest::ReadBytes(path).size()); }

  svtest::TempDir dir_;
};

TEST_F(DamagedFileTest, ATagHeaderWhoseSizesOverflowIsACorruptedIndex) {
  const std::string table = CopyIn("mnthread.svx");
  CopyIn("mnthread.MDX");
  ASSERT_TRUE(Use(table + " EXCLUSIVE"));
  {
    ErrorCheckingOff quiet;
    int code = 0;
    try {
      if (!SetIndexTo("")) code = LastErrorCode();
    } catch (const ETableError& e) {
      code = e.code();
    }
    EXPECT_EQ(code, 222);
  }
  EXPECT_EQ(CurrentArea()->index, nullptr);
  EXPECT_EQ(RecCount(), 4);
  int records = 0;
  for (GoTop(); !dEOF(); Skip(1)) ++records;
  EXPECT_EQ(records, 3);  // one of the four is deleted
}

TEST_F(DamagedFileTest, TheTableComponentRebuildsTheIndexOrReportsItByItsMode) {
  struct Case {
    TCreateIndex mode;
    bool rebuilt;
  } cases[] = {{ciNotFound, true}, {ciVerifyHeader, true}, {ciNever, false}};
  for (const Case& c : cases) {
    const std::string table = CopyIn("mnthread.svx");
    CopyIn("mnthread.MDX");
    ErrorCapture errors;
    TTzDbf t("mnthread");
    t.SetIndexList({"C1,F,F,t_color", ""});
    t.CreateIndex = c.mode;
    t.SetExclusive(true);
    t.SetDbfFileName(table);
    t.SetActive(true);
    ASSERT_TRUE(t.Active()) << c.mode;
    WorkArea& a = *Area(t.WorkAreaNumber());
    if (c.rebuilt) {
      EXPECT_TRUE(errors.empty()) << c.mode << ": " << errors.last().detail;
      ASSERT_NE(a.index, nullptr) << c.mode;
      std::vector<std::string> problems;
      EXPECT_TRUE(CheckIndexStructure(a, &problems)) << c.mode;
    } else {
      EXPECT_EQ(errors.last().code, 222) << c.mode;
      EXPECT_EQ(a.index, nullptr) << c.mode;
    }
    t.SetActive(false);
  }
}

TEST_F(DamagedFileTest, ARecordCountTheFileCannotHoldIsRefusedWithoutRepair) {
  const std::string table = CopyIn("huge-record-count.svx");
  {
    ErrorCapture errors;
    EXPECT_FALSE(Use(table + " EXCLUSIVE"));
    EXPECT_EQ(errors.last().code, 210);
    EXPECT_NE(errors.last().detail.find("(Record count is out of range)"), std::string::npos)
        << errors.last().detail;
    EXPECT_EQ(CurrentArea(), nullptr);
  }
  // The repair counts what the file holds; nothing afterwards is sized by the
  // header's claim.
  ErrorCapture errors;
  Switches().fix_rec_count = true;
  ASSERT_TRUE(Use(table + " EXCLUSIVE"));
  Switches().fix_rec_count = false;
  EXPECT_EQ(RecCount(), 0);
  GoBottom();
  EXPECT_TRUE(dEOF());
  ASSERT_TRUE(MakeIndex({{"A", "a", "", false, false}}, ""));
  ASSERT_TRUE(SetIndexTo(""));
  ClearRecord();
  fv::SetText(*CurrentArea(), 1, "X");
  Append();
  EXPECT_EQ(RecCount(), 1);
  ASSERT_TRUE(Use(""));
  EXPECT_LE(SizeOf(table), 66 + 65535);
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

TEST_F(DamagedFileTest, NoReadIsSizedByAnOffsetPastTheEnd) {
  const std::string table = CopyIn("mnthread.svx");
  DbfTable t;
  ASSERT_TRUE(OpenDbf(t, table, false));
  uint8_t buffer[64];
  size_t got = 1;
  // Were the cache's table of blocks sized by the offset, this would ask for
  // about 100 GB.
  EXPECT_EQ(t.cache.Read(t.file, int64_t{1} << 46, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(t.cache.Read(t.file, 0, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, sizeof buffer);
}

}  // namespace
}  // namespace sv
