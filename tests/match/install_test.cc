// The installed program: `cmake --install` into a scratch prefix, then the
// installed spoolvault started from there on a fresh data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "testlib/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Wraps a value in single quotes, so temporary paths with spaces reach the shell as one word.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Exit status of a shell command; its output goes to `log`.
int Shell(const std::string& command, const std::string& log) {
  // Both stdout and stderr go to `log`, so a failed step can print what it said.
  const int raw = std::system((command + " >" + Quote(log) + " 2>&1").c_str());
  // Returns -1 when the command did not end normally, for example when it was killed by a signal.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(InstallTest, TheInstalledProgramStartsAndSeedsItsDataFolder) {
#if !defined(SV_BUILD_DIR)
  // Without a build directory there is nothing to install.
  GTEST_SKIP() << "the program is not built in this tree";
#else
  svtest::TempDir dir;
  const std::string prefix = dir.File("prefix");
  const std::string log = dir.File("log");
  ASSERT_EQ(Shell(Quote(SV_CMAKE) + " --install " + Quote(SV_BUILD_DIR) + " --prefix " +
                    Quote(prefix),
                log),
            0)
      << svtest::ReadText(log);
  // Everything a desktop install needs: the three programs, the shipped tables, the menu entry and
  // the icon.
  for (const char* file : {"bin/spoolvault", "bin/svmatch", "bin/svx",
                           "share/spoolvault/mnthread.svx", "share/spoolvault/inthread.svx",
                           "share/spoolvault/params.svx", "share/applications/spoolvault.desktop",
                           "share/icons/hicolor/scalable/apps/spoolvault.svg"}) {
    EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
  }
  // The menu entry starts the program by name, so it relies on the installed `bin` folder.
  EXPECT_NE(svtest::ReadText(prefix + "/share/applications/spoolvault.desktop").find("Exec=spoolvault"),
            std::string::npos);

  // Started from elsewhere, as a menu would start it.
  const std::string data = dir.File("home/SpoolVault");
  // Started from / with the offscreen platform, so neither the source tree nor a display is used.
  // The program exits once its window is shown.
  ASSERT_EQ(Shell("cd / && QT_QPA_PLATFORM=offscreen " + Quote(prefix + "/bin/spoolvault") +
                    " --data " + Quote(data) + " --quit-when-shown",
                log),
            0)
      << svtest::ReadText(log);
  // The data folder was seeded from the installed copy, shown by the matching table size.
  EXPECT_EQ(fs::file_size(data + "/mnthread.svx"),
            fs::file_size(prefix + "/share/spoolvault/mnthread.svx"));
  // The stash table is not shipped; the first start creates it.
  EXPECT_TRUE(fs::exists(data + "/ownspool.svx")) << "the stash is made on first start";

  EXPECT_EQ(Shell(Quote(prefix + "/bin/svmatch") + " --data " + Quote(data) +
                    " --palette Madeira --number 1000 --tsv",
                log),
            0);
  // The tool's first output line starts with match 1 and colour 1016, the same closest line the
  // window lists.
  EXPECT_EQ(svtest::ReadText(log).substr(0, 7), "1\t1016\t");
#endif
}

}  // namespace
