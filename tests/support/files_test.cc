/*
 * Tests the file helpers of support/files: finding names without regard to letter case, erasing
 * one file or a wildcard mask, renaming without replacing, resolving full and short paths,
 * checking a file's date against a settable today, free disk space, and making unique temporary
 * files. Most tests build a fresh TempDir, and many move into it with ScopedChdir so that relative
 * names resolve there. Each test then checks the outcome three ways: on disk, through the errors
 * ErrorCapture collects, and through LastErrorCode. Erasing shows two ways of failing: a single
 * name reports an error, while a mask with no match only sets LastErrorCode.
 */
#include "support/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/dates.h"
#include "engine/dbf_table.h"
#include "engine/error.h"
#include "support/sysfile.h"
#include "testlib/error_capture.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using svtest::ErrorCapture;
using svtest::ReadBytes;
using svtest::ScopedChdir;
using svtest::TempDir;
using svtest::WriteBytes;

// Creates or truncates the file. The default content of one byte keeps the file non-empty.
void Touch(const std::string& path, const std::string& content = "x") {
  WriteBytes(path, std::vector<uint8_t>(content.begin(), content.end()));
}

// Collects the bare names of the direct entries of the folder, sorted by the set. Folders and
// hidden entries are listed too, which the mask tests need in order to prove that these survive.
std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Sets an environment variable for a scope and restores the old value.
class EnvScope {
 public:
  // The old value is read before setenv overwrites it, so the destructor can put it back, or unset
  // the variable if it was absent.
  EnvScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvScope() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the scope. The tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// "folder" exists but is not a file, so it does not count. The upper-case name finds the
// lower-case file, and an empty name is false.
TEST(FileExistsNameTest, OnlyFilesCountAndCaseIsIgnored) {
  TempDir dir;
  Touch(dir.File("params.svx"));
  fs::create_directory(dir.File("folder"));
  EXPECT_TRUE(FileExistsName(dir.File("params.svx")));
  EXPECT_TRUE(FileExistsName(dir.File("PARAMS.SVX")));
  EXPECT_FALSE(FileExistsName(dir.File("folder")));
  EXPECT_FALSE(FileExistsName(dir.File("params.new")));
  EXPECT_FALSE(FileExistsName(""));
}

TEST(ResolvePathNoCaseTest, FindsTheNameOnDiskWhateverTheLetterCase) {
  TempDir dir;
  fs::create_directory(dir.File("Data"));
  Touch(dir.File("Data/mnthread.svx"));
  Touch(dir.File("Data/Params.SVX"));
  ScopedChdir in(dir.path());
  // Covers absolute and relative names, with the case differing in the folder, the file or both.
  // When nothing on disk matches, even when the folder itself is missing, the name comes back
  // exactly as asked.
  const struct {
    std::string asked, expected;
  } cases[] = {
      {dir.File("Data/mnthread.svx"), dir.File("Data/mnthread.svx")},
      {dir.File("Data/MNTHREAD.SVX"), dir.File("Data/mnthread.svx")},
      {dir.File("DATA/PARAMS.svx"), dir.File("Data/Params.SVX")},
      {"Data/PARAMS.SVX", "Data/Params.SVX"},
      {"DATA/MNTHREAD.SVX", "Data/mnthread.svx"},
      // Missing: the name as asked.
      {dir.File("Data/OWNSPOOL.SVX"), dir.File("Data/OWNSPOOL.SVX")},
      {dir.File("NONE/OWNSPOOL.SVX"), dir.File("NONE/OWNSPOOL.SVX")},
  };
  // Streaming the asked name shows which row failed.
  for (const auto& c : cases) EXPECT_EQ(ResolvePathNoCase(c.asked), c.expected) << c.asked;
}

TEST(EraseOneFileTest, ErasesOnlyWhatNobodyHoldsOpen) {
  TempDir dir;
  Touch(dir.File("free.svx"));
  Touch(dir.File("held.svx"));
  fs::create_directory(dir.File("folder"));

  // An upper-case name erases the lower-case file and returns 0. Erasing it again returns 2, the
  // same code as an empty name.
  EXPECT_EQ(EraseOneFile(dir.File("FREE.SVX")), 0);
  EXPECT_FALSE(fs::exists(dir.File("free.svx")));
  EXPECT_EQ(EraseOneFile(dir.File("free.svx")), 2);
  EXPECT_EQ(EraseOneFile(""), 2);
  // A folder is refused with 5 and stays on disk.
  EXPECT_EQ(EraseOneFile(dir.File("folder")), 5);
  EXPECT_TRUE(fs::is_directory(dir.File("folder")));

  // While a SysFile holds the file open, erasing returns 32 and the file stays. After Close the
  // same call succeeds.
  SysFile holder;
  ASSERT_EQ(holder.Open(dir.File("held.svx"), SysFile::Mode::kOpenExisting), 0);
  EXPECT_EQ(EraseOneFile(dir.File("held.svx")), 32);
  EXPECT_TRUE(fs::exists(dir.File("held.svx")));
  holder.Close();
  EXPECT_EQ(EraseOneFile(dir.File("held.svx")), 0);
}

// Unlike a mask, a single name that cannot be erased is reported through the error handler, with
// both the code and an "Error erasing" detail, and LastErrorCode is set as well.
TEST(EraseFilesTest, SingleNameReportsWhyItStays) {
  TempDir dir;
  ScopedChdir in(dir.path());
  const std::string name = "params.svx";
  // A real table is created and kept open through OpenDbf, so the erase meets a file that is held.
  ASSERT_TRUE(CreateDBF(name, {{"s_toler", 'N', 3, 0}}));
  DbfTable table;
  ASSERT_TRUE(OpenDbf(table, name, false));

  ErrorCapture errors;
  EraseFiles(name);
  ASSERT_EQ(errors.errors().size(), 1u);
  EXPECT_EQ(errors.last().code, 32);
  EXPECT_EQ(errors.last().detail, "Error erasing params.svx");
  EXPECT_EQ(LastErrorCode(), 32);
  EXPECT_TRUE(fs::exists(dir.File(name)));

  errors.clear();
  EraseFiles("gone.svx");
  EXPECT_EQ(errors.last().code, 2);
  EXPECT_EQ(errors.last().detail, "Error erasing gone.svx");

  EXPECT_TRUE(CloseDbf(table));
  errors.clear();
  // Once the table is closed, the upper-case name erases the file with no error and LastErrorCode
  // 0.
  EraseFiles("PARAMS.SVX");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_FALSE(fs::exists(dir.File(name)));
}

// Each mask runs in its own fresh folder because erasing is destructive.
TEST(EraseFilesTest, MasksMatchNamePartAndExtension) {
  const std::vector<std::string> files = {"res1.ndx", "RES22.NDX", "res.ndx.bak", "mat1.ndx",
                                          "results.svx", "readme", "a.b.c"};
  struct Case {
    const char* mask;
    std::set<std::string> erased;
  };
  // Worked cases: "RES?.NDX" takes res1.ndx but not RES22.NDX, since ? stands for exactly one
  // character. "*.ndx" skips res.ndx.bak, so the extension counts from the last dot. "*." takes
  // only readme, which has no dot. "?.ndx" takes nothing.
  const Case cases[] = {
      {"res*.ndx", {"res1.ndx", "RES22.NDX"}},
      {"RES?.NDX", {"res1.ndx"}},
      {"*.ndx", {"res1.ndx", "RES22.NDX", "mat1.ndx"}},
      {"*.*", {"res1.ndx", "RES22.NDX", "res.ndx.bak", "mat1.ndx", "results.svx", "readme", "a.b.c"}},
      {"*", {"res1.ndx", "RES22.NDX", "res.ndx.bak", "mat1.ndx", "results.svx", "readme", "a.b.c"}},
      {"*.", {"readme"}},
      {"res*", {"res1.ndx", "RES22.NDX", "res.ndx.bak", "results.svx"}},
      {"*.b.c", {"a.b.c"}},
      {"?.ndx", {}},
      {"r*d*", {"res1.ndx", "RES22.NDX", "res.ndx.bak", "readme"}},
      {"*.sv?", {"results.svx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    TempDir dir;
    for (const std::string& f : files) Touch(dir.File(f));
    // Hidden entries and folders never match.
    Touch(dir.File(".res3.ndx"));
    // A folder named like a match, to show that folders are skipped.
    fs::create_directory(dir.File("res4.ndx"));

    ScopedChdir in(dir.path());
    ErrorCapture errors;
    EraseFiles(c.mask);
    EXPECT_TRUE(errors.empty());
    // Even with no match, a mask reports nothing through the handler. Only LastErrorCode shows 2,
    // and it is 0 when anything was erased.
    EXPECT_EQ(LastErrorCode(), c.erased.empty() ? 2 : 0);

    std::set<std::string> expected(files.begin(), files.end());
    for (const std::string& f : c.erased) expected.erase(f);
    // The hidden file and the folder are never erased, so they are always expected.
    expected.insert({".res3.ndx", "res4.ndx"});
    EXPECT_EQ(Entries(dir.path()), expected);
  }
}

// An existing folder without a match gives 2, and a missing folder in the mask gives 3. Neither
// case reports an error.
TEST(EraseFilesTest, NoMatchIsOnlyTheLastErrorCode) {
  TempDir dir;
  ErrorCapture errors;
  EraseFiles(dir.File("res*.ndx"));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(LastErrorCode(), 2);

  EraseFiles(dir.File("missing/res*.ndx"));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(LastErrorCode(), 3);
}

// Two of the three matches are held open. A single summary error with code 5 gives the count of 2,
// rather than one error per file. Sub/mat4.ndx survives because the mask covers only the current
// folder.
TEST(EraseFilesTest, CountsTheFilesThatStay) {
  TempDir dir;
  for (const char* f : {"mat1.ndx", "mat2.ndx", "mat3.ndx"}) Touch(dir.File(f));
  fs::create_directory(dir.File("Sub"));
  Touch(dir.File("Sub/mat4.ndx"));
  SysFile held1, held2;
  ASSERT_EQ(held1.Open(dir.File("mat1.ndx"), SysFile::Mode::kOpenExisting), 0);
  ASSERT_EQ(held2.Open(dir.File("mat3.ndx"), SysFile::Mode::kOpenExisting), 0);

  ScopedChdir in(dir.path());
  ErrorCapture errors;
  EraseFiles("mat*.ndx");
  ASSERT_EQ(errors.errors().size(), 1u);
  EXPECT_EQ(errors.last().code, 5);
  EXPECT_EQ(errors.last().detail, "Could not erase 2 files like mat*.ndx");
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"mat1.ndx", "mat3.ndx", "Sub"}));

  // The folder of a mask is found without regard to case as well.
  errors.clear();
  EraseFiles("sub/MAT*.NDX");
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(fs::exists(dir.File("Sub/mat4.ndx")));
}

// Setting 99 beforehand shows that a successful rename resets LastErrorCode to 0. The source,
// named in upper case, is still found.
TEST(RenameFileToTest, MovesAndClearsTheLastError) {
  TempDir dir;
  Touch(dir.File("params.tmp"), "new");
  SetLastErrorCode(99);
  ErrorCapture errors;
  RenameFileTo(dir.File("PARAMS.TMP"), dir.File("params.svx"));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"params.svx"});

  // A change of letter case of the file itself is a rename, not a clash.
  RenameFileTo(dir.File("params.svx"), dir.File("PARAMS.SVX"));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"PARAMS.SVX"});
}

// A target that exists under the same name, or under the same name in another case, is a clash.
// Reading both files back proves that neither was touched.
TEST(RenameFileToTest, NeverReplacesAnExistingFile) {
  const char* targets[] = {"params.svx", "PARAMS.SVX"};
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    TempDir dir;
    Touch(dir.File("params.new"), "new");
    Touch(dir.File("params.svx"), "old");
    const std::string from = dir.File("params.new");
    const std::string to = dir.File(target);

    ErrorCapture errors;
    RenameFileTo(from, to);
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_NE(errors.last().code, 0);
    EXPECT_EQ(errors.last().detail, "Error renaming " + from + " to " + to);
    // The code reported through the handler is also left as the last error code.
    EXPECT_EQ(LastErrorCode(), errors.last().code);
    EXPECT_EQ(ReadBytes(dir.File("params.svx")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(ReadBytes(dir.File("params.new")), (std::vector<uint8_t>{'n', 'e', 'w'}));
  }
}

// A missing source gives 2. A held source gives 32 and no target is created.
TEST(RenameFileToTest, MissingOrHeldSourceFails) {
  TempDir dir;
  ErrorCapture errors;
  RenameFileTo(dir.File("none.svx"), dir.File("x.svx"));
  EXPECT_EQ(errors.last().code, 2);
  EXPECT_EQ(errors.last().detail, "Error renaming " + dir.File("none.svx") + " to " + dir.File("x.svx"));

  Touch(dir.File("held.svx"));
  SysFile holder;
  ASSERT_EQ(holder.Open(dir.File("held.svx"), SysFile::Mode::kOpenExisting), 0);
  errors.clear();
  RenameFileTo(dir.File("held.svx"), dir.File("x.svx"));
  EXPECT_EQ(errors.last().code, 32);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"held.svx"});
}

// A relative name is resolved against the current folder and the case on disk, so it equals
// FullPathOf of the real name. A missing or empty name gives "".
TEST(ShortPathOfTest, FullPathOfAnExistingEntryThatFits) {
  TempDir dir;
  Touch(dir.File("Params.svx"));
  {
    ScopedChdir in(dir.path());
    EXPECT_EQ(ShortPathOf("params.svx"), FullPathOf(dir.File("Params.svx")));
    EXPECT_EQ(ShortPathOf("."), FullPathOf(dir.path()));
    EXPECT_EQ(ShortPathOf("missing.svx"), "");
    EXPECT_EQ(ShortPathOf(""), "");
  }
  // Nests folders of 60 characters until the path passes 260 characters. From a base of 20
  // characters, four levels reach 264 (20 + 4 × 61). Even though that folder exists, ShortPathOf
  // then gives "".
  std::string deep = dir.path();
  while (deep.size() <= 260) {
    deep += "/" + std::string(60, 'd');
    fs::create_directory(deep);
  }
  EXPECT_EQ(ShortPathOf(deep), "");
}

TEST(FileDatedTodayTest, ComparesTheLocalWriteDateWithToday) {
  TempDir dir;
  const std::string name = dir.File("params.svx");
  Touch(name);
  // Today is taken from local time and set as the override that FileDatedToday compares with. A
  // file written just now carries that date, found here also through an upper-case name.
  time_t now = time(nullptr);
  std::tm local{};
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  const Ymd today{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  SetTodayOverride(&today);
  EXPECT_TRUE(FileDatedToday(name));
  EXPECT_TRUE(FileDatedToday(dir.File("PARAMS.SVX")));
  EXPECT_FALSE(FileDatedToday(dir.File("other.svx")));

  // Tomorrow is now plus 86400 seconds, converted to local time.
  const Ymd tomorrow = [] {
    time_t t = time(nullptr) + 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    return Ymd{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  }();
  SetTodayOverride(&tomorrow);
  EXPECT_FALSE(FileDatedToday(name));
  // The override is cleared between cases and at the end, so later tests see the real date.
  SetTodayOverride(nullptr);
  // Same day and month, another year.
  const Ymd last_year{today.year - 1, today.month, today.day};
  SetTodayOverride(&last_year);
  EXPECT_FALSE(FileDatedToday(name));
  SetTodayOverride(nullptr);
}

// Free space is returned in KB as an int32. A missing folder and the drive number -1 both give
// 2147483647, the largest int32 value.
TEST(DiskFreeTest, KnownVolumesAndTheUnknownOne) {
  TempDir dir;
  int32_t here = DiskFreeKB(dir.path());
  EXPECT_GT(here, 0);
  EXPECT_GT(DriveFreeKB(0), 0);
  EXPECT_GT(DriveFreeKB(3), 0);
  EXPECT_EQ(DiskFreeKB(dir.File("missing/folder")), 2147483647);
  EXPECT_EQ(DriveFreeKB(-1), 2147483647);
}

// TMPDIR points at the test folder with a trailing slash. The names still land directly in that
// folder, since the parent equals its full path. Setting 7 beforehand shows that success clears
// LastErrorCode.
TEST(UniqueFilenameTest, CreatesDistinctEmptyFilesInTheTemporaryFolder) {
  TempDir dir;
  EnvScope tmp("TMPDIR", dir.path() + "/");
  ErrorCapture errors;
  SetLastErrorCode(7);
  std::string first = UniqueFilename();
  std::string second = UniqueFilename();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    EXPECT_EQ(fs::path(name).parent_path(), fs::path(FullPathOf(dir.path())));
    EXPECT_EQ(fs::path(name).filename().string().rfind("spv", 0), 0u) << name;
    ASSERT_TRUE(fs::is_regular_file(name));
    // Each name is reserved by creating the file, which stays empty.
    EXPECT_EQ(fs::file_size(name), 0u);
  }
}

// A missing folder and an existing folder with a 250-character name both make UniqueFilename
// return "". Each reports exactly one error with a nonzero code.
TEST(UniqueFilenameTest, ReportsWhenNoNameCanBeMade) {
  TempDir dir;
  // An existing folder whose name is too long for the 256 characters.
  const std::string long_folder = dir.path() + "/" + std::string(250, 't');
  fs::create_directory(long_folder);
  const std::string folders[] = {dir.File("missing"), long_folder};
  for (const std::string& folder : folders) {
    EnvScope tmp("TMPDIR", folder);
    ErrorCapture errors;
    EXPECT_EQ(UniqueFilename(), "");
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_NE(errors.last().code, 0);
    EXPECT_EQ(errors.last().detail, "Error requesting unique file name [UniqueFilename]");
  }
}

}  // namespace
}  // namespace sv
