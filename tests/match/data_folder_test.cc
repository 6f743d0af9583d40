// Choosing and seeding the data folder before the tables open.
#include "match/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/sysfile.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
// Folder of the shipped tables, taken from the build definition.
const std::string kShipped = SV_SHIPPED_DATA_DIR;

// Whether a file can really be made there (root passes permission bits).
bool CanCreateIn(const std::string& folder) {
  // mkstemp replaces the trailing XXXXXX with a unique name and creates the file. This tests write
  // access as the process really has it, including as root. The probe is removed so the folder is
  // left as it was.
  std::string probe = folder + "/probe-XXXXXX";
  int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  // Sorted so comparisons do not depend on directory iteration order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DataFolderTest, AFirstStartCreatesTheFolderAndCopiesTheShippedTables) {
  svtest::TempDir dir;
  // Several levels of this path do not exist yet; all of them must be created.
  const std::string folder = dir.File("home/.local/share/SpoolVault");
  DataFolderOutcome out = PrepareDataFolder(folder, kShipped);
  ASSERT_TRUE(out.ok) << out.message;
  // A first start copies every shipped table and reports them in the order ShippedTableNames
  // gives.
  EXPECT_EQ(out.copied, ShippedTableNames());
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"inthread.svx", "mnthread.svx",
                                                       "params.svx"}))
      << "nothing else is left there";
  for (const std::string& name : ShippedTableNames()) {
    // The copies must be byte-for-byte identical to the shipped files.
    EXPECT_EQ(svtest::ReadBytes(folder + "/" + name), svtest::ReadBytes(kShipped + "/" + name));
  }
}

TEST(DataFolderTest, ALaterStartNeverReplacesTheUsersTables) {
  svtest::TempDir dir;
  ASSERT_TRUE(PrepareDataFolder(dir.path(), kShipped).ok);
  // The user's settings changed, a table was lost, and one lies there in
  // capitals (tables are found whatever the letter case).
  const std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
  svtest::WriteBytes(dir.File("params.svx"), mine);
  // One table is removed and another is renamed to capitals with new content, while the settings
  // table is overwritten.
  fs::remove(dir.File("inthread.svx"));
  fs::rename(dir.File("mnthread.svx"), dir.File("MNTHREAD.SVX"));
  svtest::WriteBytes(dir.File("MNTHREAD.SVX"), mine);

  DataFolderOutcome out = PrepareDataFolder(dir.path(), kShipped);
  ASSERT_TRUE(out.ok) << out.message;
  // Only the missing table is copied. The capitalised file counts as present, so no lower-case
  // copy is made beside it, and the user's contents are kept.
  EXPECT_EQ(out.copied, std::vector<std::string>{"inthread.svx"});
  EXPECT_EQ(svtest::ReadBytes(dir.File("params.svx")), mine);
  EXPECT_EQ(svtest::ReadBytes(dir.File("MNTHREAD.SVX")), mine);
  EXPECT_FALSE(fs::exists(dir.File("mnthread.svx")));
}

TEST(DataFolderTest, AFolderThatCannotBeMadeOrWrittenIsNamedWithTheReason) {
  svtest::TempDir dir;
  svtest::WriteBytes(dir.File("plainfile"), {1});
  // A path that runs through a plain file cannot be created. The message must name the path and
  // the system's reason.
  const std::string under_file = dir.File("plainfile/SpoolVault");
  DataFolderOutcome out = PrepareDataFolder(under_file, kShipped);
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.exit_status, 0);
  EXPECT_NE(out.message.find(under_file), std::string::npos) << out.message;
  EXPECT_NE(out.message.find("cannot be created: Not a directory"), std::string::npos)
      << out.message;

  // A folder without write permission; root passes permissions, so a
  // read-only file system stands in for it there.
  std::string read_only = dir.File("locked");
  fs::create_directory(read_only);
  ::chmod(read_only.c_str(), 0555);
  // If the 0555 mode does not stop writing (as for root), the test falls back to a kernel folder.
  // If that is writable too, the test is skipped.
  if (CanCreateIn(read_only)) read_only = "/sys/kernel";
  if (CanCreateIn(read_only)) GTEST_SKIP() << "no folder here refuses writing";
  out = PrepareDataFolder(read_only, kShipped);
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.message.find(read_only), std::string::npos) << out.message;
  EXPECT_NE(out.message.find("cannot be written: "), std::string::npos) << out.message;
  ::chmod(dir.File("locked").c_str(), 0755);
  EXPECT_TRUE(fs::is_empty(dir.File("locked")));
}

TEST(DataFolderTest, AMissingShippedTableStopsTheStartWithNothingHalfCopied) {
  svtest::TempDir shipped, data;
  // The shipped folder holds one table only, so the next table's copy must fail.
  fs::copy_file(kShipped + "/mnthread.svx", shipped.File("mnthread.svx"));
  DataFolderOutcome out = PrepareDataFolder(data.path(), shipped.path());
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.message.find("inthread.svx"), std::string::npos) << out.message;
  // The failure names the missing table. Only the table actually copied is reported and present,
  // and no partial file of the missing one is left behind.
  EXPECT_EQ(out.copied, std::vector<std::string>{"mnthread.svx"});
  EXPECT_EQ(Entries(data.path()), std::vector<std::string>{"mnthread.svx"});

  // An empty shipped path is refused.
  EXPECT_FALSE(PrepareDataFolder(data.path(), "").ok) << "no installed copy found";
}

TEST(DataFolderTest, ATableHeldByAnotherCopyIsNamed) {
  svtest::TempDir dir;
  ASSERT_TRUE(PrepareDataFolder(dir.path(), kShipped).ok);
  // A freshly prepared folder has no table in use.
  EXPECT_EQ(TableFileInUse(dir.path()), "");
  {
    SysFile held;
    // While this handle is open, the check names the held table, and its message gives the table
    // name together with the folder.
    ASSERT_EQ(held.Open(dir.File("inthread.svx"), SysFile::Mode::kOpenExisting, true), 0);
    EXPECT_EQ(TableFileInUse(dir.path()), "inthread.svx");
    const std::string text = FileInUseMessage(dir.path(), "inthread.svx");
    EXPECT_NE(text.find("inthread.svx in " + dir.path()), std::string::npos) << text;
  }
  // Once the handle goes out of scope, the table is free again.
  EXPECT_EQ(TableFileInUse(dir.path()), "");
}

TEST(DataFolderTest, TheShippedTablesAreFoundBesideAnInstalledOrBuiltProgram) {
  svtest::TempDir dir;
  fs::create_directories(dir.File("usr/bin"));
  fs::create_directories(dir.File("usr/share/spoolvault"));
  // The shared folder beside the program's folder is not taken while it lacks the tables.
  EXPECT_EQ(FindShippedFolder(dir.File("usr/bin")), "");
  for (const std::string& name : ShippedTableNames()) {
    svtest::WriteBytes(dir.File("usr/share/spoolvault/" + name), {1});
  }
  // Once every shipped table is in it, it is the folder found for an installed layout.
  EXPECT_EQ(FindShippedFolder(dir.File("usr/bin")), dir.File("usr/share/spoolvault"));
  // From the parent of the build's data folder, the data folder itself is found.
  EXPECT_EQ(FindShippedFolder(fs::path(kShipped).parent_path()), kShipped);
}

}  // namespace
}  // namespace sv
