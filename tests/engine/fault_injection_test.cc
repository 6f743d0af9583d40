// Writes that fail: each operation that changes a table or its index is run
// with every one of its writes, flushes and truncations failing in turn. The
// failure is reported with its code, nothing crashes, and the table opened
// the program's way (record count repaired, index built at open) holds every
// record that was complete before, whether the process went on and closed
// the table or was killed at that moment.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/index.h"
#include "engine/index_check.h"
#include "engine/table_component.h"
#include "engine/work_area.h"
#include "support/sysfile.h"
#include "support/text.h"
#include "testlib/engine_fixture.h"
#include "testlib/error_capture.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

using svtest::ErrorCapture;
using Kind = FileFaults::Kind;

constexpr int kRecords = 120;
const std::vector<DbfFieldSpec> kFields = {{"id", 'N', 6, 0}, {"name", 'C', 40, 0}};
const std::vector<std::string> kIndexList = {"NAME,F,F,name", "", "ID,T,F,id", ""};
const std::vector<TagDefinition> kTags = {{"NAME", "name", "", false, false},
                                          {"ID", "id", "", true, false}};

using Records = std::multimap<int32_t, std::string>;

void AppendRow(int32_t id, const std::string& name) {
  ClearRecord();
  fv::SetInt(*CurrentArea(), 1, id);
  fv::SetText(*CurrentArea(), 2, name);
  Append();
}

std::string NameOf(int32_t id) { return "N" + std::to_string(id * 7919 % 1000); }

// One operation under test: what it may add (id, name) and whether it may
// remove records (pack drops the deleted, zap all).
struct Operation {
  const char* what;
  bool indexed;
  std::function<void()> run;
  Records adds;
  enum { kKeepsAll, kMayDropDeleted, kAllOrNone } removal = kKeepsAll;
  std::function<void()> prepare = [] {};  // before the faults
};

class FaultInjectionTest : public svtest::EngineTest {
 protected:
  void TearDown() override {
    FileFaults::Disarm();
    EngineTest::TearDown();
  }

  // A table of kRecords records, every fifth deleted, with its index when
  // asked; open in area 1.
  void MakeTable(const std::string& folder, bool indexed) {
    table_ = folder + "/t.svx";
    ASSERT_TRUE(CreateDBF(table_, kFields));
    ASSERT_TRUE(Use(table_ + " EXCLUSIVE"));
    for (int32_t id = 1; id <= kRecords; ++id) AppendRow(id, NameOf(id));
    for (int32_t id = 5; id <= kRecords; id += 5) {
      Go(id);
      DeleteRec();
    }
    FlushDbf();
    if (indexed) {
      ASSERT_TRUE(MakeIndex(kTags, ""));
      ASSERT_TRUE(SetIndexTo(""));
    }
    Go(1);
  }

 public:
  // The live records of a table opened as the program opens it, with its
  // index built and checked (when there is room for one).
  static Records Reopen(const std::string& table, const std::string& what, bool indexed = true) {
    Records live;
    ErrorCapture errors;
    TTzDbf t("t");
    t.AutoFixRecCount = true;
    t.HideDeletedRecs = true;
    t.CreateIndex = ciAlways;
    if (indexed) t.SetIndexList(kIndexList);
    t.SetExclusive(true);
    t.SetDbfFileName(table);
    t.SetActive(true);
    EXPECT_TRUE(t.Active()) << what;
    if (!t.Active()) return live;
    WorkArea& a = *Area(t.WorkAreaNumber());
    if (indexed) {
      EXPECT_NE(a.index, nullptr) << what;
      std::vector<std::string> problems;
      EXPECT_TRUE(CheckIndexStructure(a, &problems)) << what << ": " << problems.front();
      t.SetOrderTo(0);
    }
    for (t.GoTop(); !t.dEOF(); t.Skip(1)) {
      live.emplace(t.GetLongField("id"), TrimRightText(t.GetField("name")));
    }
    t.SetActive(false);
    EXPECT_TRUE(errors.empty()) << what << ": " << errors.last().detail;
    return live;
  }

  // Every record complete before is there (unless the operation removes
  // it), and nothing is there that was not written whole.
 protected:
  static void ExpectIntact(const Records& before, const Records& after, const Operation& op,
                           const std::string& what) {
    std::set<std::pair<int32_t, std::string>> allowed(before.begin(), before.end());
    allowed.insert(op.adds.begin(), op.adds.end());
    for (const auto& r : after) {
      EXPECT_TRUE(allowed.count(r)) << what << ": record " << r.first << " '" << r.second << "' is new";
      EXPECT_EQ(after.count(r.first), 1u) << what << ": record " << r.first << " is there twice";
    }
    if (op.removal == Operation::kAllOrNone && after.empty()) return;
    for (const auto& [id, name] : before) {
      if (op.removal == Operation::kMayDropDeleted && id % 5 == 0) continue;
      EXPECT_TRUE(after.count(id)) << what << ": record " << id << " is lost";
    }
  }

  void RunEveryFault(const Operation& op) {
    int calls = 0;
    {
      svtest::TempDir dir;
      MakeTable(dir.path(), op.indexed);
      op.prepare();
      FileFaults::Arm(0, Kind::kError);
      op.run();
      calls = FileFaults::Calls();
      FileFaults::Disarm();
      CloseAllAreas();
    }
    ASSERT_GT(calls, 0) << op.what;
    for (Kind kind : {Kind::kError, Kind::kNoSpace, Kind::kShort}) {
      const int code = kind == Kind::kError ? 31 : 101;
      for (int nth = 1; nth <= calls; ++nth) {
        const std::string what = std::string(op.what) + ", call " + std::to_string(nth) + " failing with " +
                                 std::to_string(code) + (kind == Kind::kShort ? " after a short write" : "");
        svtest::TempDir dir;
        MakeTable(dir.path(), op.indexed);
        CloseAllAreas();
        const Records before = Reopen(table_, what + " (before)");
        ASSERT_TRUE(Use(table_ + " EXCLUSIVE"));
        if (op.indexed) {
          ASSERT_TRUE(SetIndexTo(""));
        }
        Go(1);
        op.prepare();
        {
          ErrorCapture errors;
          FileFaults::Arm(nth, kind);
          op.run();
          FileFaults::Disarm();
          ASSERT_FALSE(errors.empty()) << what << ": no error reported";
          EXPECT_EQ(errors.errors().front().code, code) << what << ": " << errors.errors().front().detail;
          // Killed now: what is on disk is all there is.
          std::filesystem::create_directory(dir.File("killed"));
          for (const char* f : {"t.svx", "t.MDX"}) {
            if (std::filesystem::exists(dir.File(f))) std::filesystem::copy_file(dir.File(f), dir.File("killed/") + f);
          }
          // Or the program goes on and closes its tables.
          CloseAllAreas();
        }
        ExpectIntact(before, Reopen(dir.File("killed/t.svx"), what + " (killed)"), op, what + " (killed)");
        ExpectIntact(before, Reopen(table_, what + " (closed)"), op, what + " (closed)");
      }
    }
  }

  std::string table_;
};

TEST_F(FaultInjectionTest, TableOperations) {
  const Operation ops[] = {
      {"append", false, [] { AppendRow(9001, "ADDED"); }, {{9001, "ADDED"}}},
      {"replace", false,
       [] {
         Go(7);
         fv::SetText(*CurrentArea(), 2, "CHANGED");
         Replace();
       },
       {{7, "CHANGED"}}},
      {"header rewrite", false, [] { FlushDbf(); }, {{9002, "ADDED"}}, Operation::kKeepsAll,
       [] { AppendRow(9002, "ADDED"); }},
      {"pack", false, [] { Pack(); }, {}, Operation::kMayDropDeleted},
      {"zap", false, [] { Zap(); }, {}, Operation::kAllOrNone},
  };
  for (const Operation& op : ops) RunEveryFault(op);
}

TEST_F(FaultInjectionTest, IndexOperations) {
  const Operation ops[] = {
      {"index build", true, [] { MakeIndex(kTags, ""); }, {}},
      {"key insertion", true,
       [] {
         for (int i = 0; i < 40; ++i) AppendRow(9100 + i, "INS" + std::to_string(i % 7));
         FlushDbf();
       },
       [] {
         Records r;
         for (int i = 0; i < 40; ++i) r.emplace(9100 + i, "INS" + std::to_string(i % 7));
         return r;
       }()},
      {"reindex", true, [] { Reindex(); }, {}},
  };
  for (const Operation& op : ops) RunEveryFault(op);
}

// A real full disk: a tmpfs of a few dozen KiB, which only root may mount.
TEST(FullDiskTest, AppendsUntilTheDiskIsFullReportAndKeepEveryEarlierRecord) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  svtest::TempDir dir;
  const std::string mount_point = dir.File("small");
  std::filesystem::create_directory(mount_point);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=48k") != 0) {
    GTEST_SKIP() << "mount refused: " << std::strerror(errno);
  }
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mount_point};
  CloseAllAreas();
  Select(1);
  const std::string table = mount_point + "/t.svx";
  ASSERT_TRUE(CreateDBF(table, kFields));
  ASSERT_TRUE(Use(table + " EXCLUSIVE"));
  int32_t appended = 0;
  {
    ErrorCapture errors;
    while (errors.empty() && appended < 100000) {
      AppendRow(appended + 1, NameOf(appended + 1));
      if (errors.empty()) ++appended;
    }
    ASSERT_FALSE(errors.empty()) << "the disk never filled";
    EXPECT_EQ(errors.last().code, 101);
    // The engine holds the name upper-cased.
    EXPECT_EQ(UpperText(errors.last().detail), UpperText("File:  " + table + " [Replace/Append/PutDbfRecord]"));
    EXPECT_EQ(RecCount(), appended);
    CloseAllAreas();
  }
  ASSERT_GT(appended, 100);
  const Records after = FaultInjectionTest::Reopen(table, "full disk", false);
  ASSERT_EQ(static_cast<int32_t>(after.size()), appended);
  for (int32_t id = 1; id <= appended; ++id) {
    const auto it = after.find(id);
    ASSERT_NE(it, after.end()) << id;
    EXPECT_EQ(it->second, NameOf(id));
  }
  CloseAllAreas();
}

}  // namespace
}  // namespace sv
