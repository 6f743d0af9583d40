// What the main window's start-up does to the tables of a data folder.
#include "match/main_form_steps.h"

#include <gtest/gtest.h>

#include "match/match_fixture.h"
#include "support/files.h"
#include "support/text.h"

namespace sv {
namespace {

class MainFormStepsTest : public svtest::MatchTest {};

TEST_F(MainFormStepsTest, WorkingTablesStartEmptyAndStaleIndexFilesGo) {
  // A previous run left lines behind, and old single-index files lie about.
  match->calcbutnClick("Madeira", "1000", 10);
  ASSERT_GT(tables->results.RecCount(), 0);
  SetSetting("clearkeep", 7);
  match->calcbutnClick("Madeira", "1015", 10);
  ASSERT_GT(tables->picklist.RecCount(), 0);
  tables.reset();
  for (const char* name : {"res1.ndx", "RESX.NDX", "mat9.ndx", "keep.ndx"}) {
    svtest::WriteBytes(dir.File(name), {1, 2, 3});
  }

  Open();
  EXPECT_EQ(tables->results.RecCount(), 0);
  EXPECT_EQ(tables->matches.RecCount(), 0);
  EXPECT_EQ(tables->picklist.RecCount(), 0);
  EXPECT_FALSE(FileExistsName("res1.ndx"));
  EXPECT_FALSE(FileExistsName("RESX.NDX"));
  EXPECT_FALSE(FileExistsName("mat9.ndx"));
  EXPECT_TRUE(FileExistsName("keep.ndx"));
  EXPECT_TRUE(tables->results.IsOpen());
  EXPECT_TRUE(tables->matches.IsOpen());
}

TEST_F(MainFormStepsTest, TheToleranceComesFromTheSettings) {
  for (int32_t limit : {5, 17, 40, 2}) {
    SetSetting("perc_limit", limit);
    tables.reset();
    Open();
    EXPECT_EQ(perc_limit, limit) << "the settings keep it until the next request";
  }
}

TEST_F(MainFormStepsTest, ASettingsUpdateIsMergedIntoTheSettingsFile) {
  // The update has a layout of its own: a new field, and one record.
  tables.reset();
  {
    TableDeclaration update = *FindTableDeclaration("params.svx");
    update.file_name = "PARAMS.NEW";
    update.fields.push_back("newsetting, C, 10, 0");
    TTzDbf t("paramsnew");
    DeclareTable(t, update);
    t.SetActive(true);
    t.ClearRecord();
    t.SetLongField("perc_limit", 22);
    AppendLocked(t);
  }
  Open();
  EXPECT_FALSE(FileExistsName("params.new"));
  EXPECT_TRUE(FileExistsName("params.svx"));
  TTzDbf& params = tables->params;
  EXPECT_EQ(params.FieldCount(), 122) << "the layout of the update";
  EXPECT_EQ(params.Field(122), "NEWSETTING");
  ASSERT_EQ(params.RecCount(), 2) << "its own record, then the old file's";
  EXPECT_EQ(perc_limit, 22) << "the first record's settings are used";
  params.Go(2);
  EXPECT_EQ(params.GetLongField("perc_limit"), 10) << "the shipped record follows";

  // The next start has nothing to merge.
  tables.reset();
  Open();
  EXPECT_EQ(tables->params.RecCount(), 2);
}

}  // namespace
}  // namespace sv
