/*
 * Tests for the program's set of tables. Constructing it creates one component per declaration and
 * opens none of them. OpenAll opens each table in declaration order into work areas numbered from
 * 1 and creates any file that is absent. CloseAll and destruction free those areas. Declarations
 * can also be found by file name whatever the folder or case.
 */
#include "match/program_tables.h"

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/work_area.h"
#include "support/files.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

TEST(ProgramTablesTest, EveryTableOpensInDeclarationOrderWithItsLayout) {
  svtest::TempDir dir;
  svtest::ScopedChdir here(dir.path());
  // ResetEngine clears engine state so that work area numbering starts at 1 for this test.
  ResetEngine();
  {
    ProgramTables tables;
    const auto& declarations = ProgramTableDeclarations();
    ASSERT_EQ(tables.All().size(), 13u);
    for (size_t i = 0; i < declarations.size(); ++i) {
      EXPECT_EQ(tables.All()[i]->Name(), declarations[i].component);
      EXPECT_FALSE(tables.All()[i]->IsOpen()) << "nothing opens before the window is loaded";
    }
    tables.OpenAll();
    for (size_t i = 0; i < declarations.size(); ++i) {
      TTzDbf& t = *tables.All()[i];
      ASSERT_TRUE(t.IsOpen()) << declarations[i].file_name;
      // The i-th declaration lands in work area i + 1.
      EXPECT_EQ(t.WorkAreaNumber(), static_cast<int>(i) + 1) << "opened in the listed order";
      EXPECT_EQ(t.FieldCount(), static_cast<int>(declarations[i].fields.size()));
      EXPECT_TRUE(FileExistsName(declarations[i].file_name));
    }
    EXPECT_EQ(tables.params.FieldCount(), 121);
    EXPECT_EQ(tables.params.Field(121), "OSTRA");
    EXPECT_EQ(tables.results.Field(18), "COLORCHIP");
    EXPECT_EQ(tables.matches.FieldCount(), 17);
    // The master table's layout gives a record length of 62 bytes.
    EXPECT_EQ(Area(tables.manthread.WorkAreaNumber())->record_length, 62);
  }
  // Once the tables go out of scope their destruction closes them, so area 1 is empty again.
  EXPECT_EQ(Area(1), nullptr) << "the tables close with their components";
}

TEST(ProgramTablesTest, TablesClosedAllOpenAgainInTheSameAreas) {
  svtest::TempDir dir;
  svtest::ScopedChdir here(dir.path());
  ResetEngine();
  ProgramTables tables;
  tables.OpenAll();
  tables.CloseAll();
  for (TTzDbf* t : tables.All()) EXPECT_FALSE(t->IsOpen()) << t->Name();
  EXPECT_EQ(Area(1), nullptr);
  // Reopening after CloseAll reuses areas 1 to 13 in the same order.
  tables.OpenAll();
  for (size_t i = 0; i < tables.All().size(); ++i) {
    TTzDbf& t = *tables.All()[i];
    ASSERT_TRUE(t.IsOpen()) << t.Name();
    EXPECT_EQ(t.WorkAreaNumber(), static_cast<int>(i) + 1);
  }
  EXPECT_EQ(tables.params.FieldCount(), 121);
}

TEST(ProgramTablesTest, DeclarationsAreFoundByFileName) {
  // A folder prefix and upper case still find the same declaration as the bare lower-case name.
  ASSERT_NE(FindTableDeclaration("/data/MNTHREAD.SVX"), nullptr);
  EXPECT_EQ(FindTableDeclaration("mnthread.svx")->component, "manthread");
  EXPECT_EQ(FindTableDeclaration("ownspool.svx")->index_list.size(), 14u);
  EXPECT_EQ(FindTableDeclaration("nothing.svx"), nullptr);
}

}  // namespace
}  // namespace sv
