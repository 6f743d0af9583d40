/*
 * Checks the file-name helpers on paths whose folders contain dots or which end in a separator. An
 * extension is looked for only in the part after the last separator. Adding a default extension
 * happens only when that part has none, while replacing one always leaves the new one. An empty
 * name or a bare folder yields empty file and base names.
 */
#include "support/file_names.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(FileNamesTest, ExtensionsAreLookedForInTheLastPartOnly) {
  struct Case {
    const char* name;
    bool has_extension;
    const char* with_dbf;
    const char* as_mdx;
    const char* file_name;
    const char* base_name;
  };
  const Case cases[] = {
      {"threads", false, "threads.DBF", "threads.MDX", "threads", "threads"},
      {"threads.svx", true, "threads.svx", "threads.MDX", "threads.svx", "threads"},
      {"/data.old/threads", false, "/data.old/threads.DBF", "/data.old/threads.MDX", "threads",
       "threads"},
      {"/data.old/t.a.dbf", true, "/data.old/t.a.dbf", "/data.old/t.a.MDX", "t.a.dbf", "t.a"},
      {"/data/", false, "/data/.DBF", "/data/.MDX", "", ""},
      {"", false, ".DBF", ".MDX", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasExtension(c.name), c.has_extension) << c.name;
    EXPECT_EQ(WithDefaultExtension(c.name, "DBF"), c.with_dbf) << c.name;
    EXPECT_EQ(ReplaceExtension(c.name, ".MDX"), c.as_mdx) << c.name;
    EXPECT_EQ(FileNameOf(c.name), c.file_name) << c.name;
    EXPECT_EQ(BaseNameOf(c.name), c.base_name) << c.name;
  }
}

TEST(FileNamesTest, IndexNamesAlsoEndTheirFolderAtBackslashOrColon) {
  // The second argument is the set of separators. With only '/', the whole backslash path is one
  // part, so ".old\threads" counts as its extension. Adding ':' lets "c:threads.mdx" end its
  // folder at the colon.
  EXPECT_FALSE(HasExtension("c:\\data.old\\threads", "/\\:"));
  EXPECT_TRUE(HasExtension("c:\\data.old\\threads", "/"));
  EXPECT_TRUE(HasExtension("c:threads.mdx", "/\\:"));
}

}  // namespace
}  // namespace sv
