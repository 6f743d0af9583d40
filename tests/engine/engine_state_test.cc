/*
 * Checks how EngineStartup and ResetEngine set the engine's global state. EngineStartup takes the
 * date form, the program's short date format and separator, and the decimal separator from locale
 * facts installed by SetLocaleOverride. ResetEngine restores areas, switches, date form, test
 * clock and error switches, but keeps the installed error handler. Each test ends with ResetEngine
 * so later tests start from defaults.
 */
#include "engine/engine_state.h"

#include <gtest/gtest.h>

#include "engine/dates.h"
#include "engine/error.h"
#include "engine/work_area.h"
#include "support/locale.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

// A pattern with a four-digit year sets century to true and is padded to two-digit month and day,
// so M/d/yyyy becomes MM/dd/yyyy. The yyyy-MM-dd pattern becomes yyyy.MM.dd, with a dot as
// separator.
TEST(EngineStartupTest, TheLocaleChoosesTheDateFormAndTheProgramsDateFormat) {
  struct Case {
    const char* pattern;
    char separator;
    int code;
    bool century;
    const char* program_format;
    char program_separator;
  };
  const Case cases[] = {
      {"MM/dd/yy", '/', 0, false, "MM/dd/yy", '/'},
      {"M/d/yyyy", '/', 0, true, "MM/dd/yyyy", '/'},
      {"yyyy-MM-dd", '-', 1, true, "yyyy.MM.dd", '.'},
      {"dd/MM/yyyy", '/', 2, true, "dd/MM/yyyy", '/'},
      {"dd-MM-yy", '-', 3, false, "dd-MM-yy", '-'},
      {"dd.MM.yyyy", '.', 5, true, "dd.MM.yyyy", '.'},
  };
  for (const Case& c : cases) {
    LocaleFacts facts;
    facts.short_date_format = c.pattern;
    facts.date_separator = c.separator;
    facts.decimal_separator = ',';
    SetLocaleOverride(facts);
    EngineStartup();
    EXPECT_EQ(CurrentDateForm().code, c.code) << c.pattern;
    EXPECT_EQ(CurrentDateForm().century, c.century) << c.pattern;
    EXPECT_EQ(ShortDateFormat(), c.program_format) << c.pattern;
    EXPECT_EQ(DateSeparator(), c.program_separator) << c.pattern;
    EXPECT_EQ(DecimalSeparator(), ',');
  }
  // Clearing the override and starting again must bring back '.' as the decimal separator, so the
  // comma set in the loop does not reach later tests.
  SetLocaleOverride(LocaleFacts{});
  EngineStartup();
  EXPECT_EQ(DecimalSeparator(), '.');
}

TEST(ResetEngineTest, PutsBackWhatATestChangedAndKeepsTheInstalledHandler) {
  svtest::TempDir dir;
  const std::string name = dir.File("t.dbf");
  ASSERT_TRUE(CreateDBF(name, {{"t_name", 'C', 8, 0}}));
  Select(3);
  ASSERT_TRUE(Use(name));
  Set_Filter_To("t_name = \"A\"");
  Switches().hide_deleted = true;
  Switches().fix_rec_count = true;
  Switches().default_decimals = 5;
  SetDateForm(DateForm{2, true});
  const Ymd long_ago{1999, 1, 2};
  SetTodayOverride(&long_ago);
  SetRaiseErrors(true);
  SetErrorChecking(false);
  SetLastErrorCode(220);
  int handled = 0;
  SetErrorHandler([&handled](int, const std::string&) { ++handled; });

  ResetEngine();
  EXPECT_EQ(Area(3), nullptr);
  EXPECT_EQ(CurrentAreaNumber(), 1);
  EXPECT_FALSE(Switches().hide_deleted);
  EXPECT_FALSE(Switches().fix_rec_count);
  EXPECT_EQ(Switches().default_decimals, 2);
  EXPECT_EQ(CurrentDateForm().code, 0) << "the date form of the locale facts";
  EXPECT_FALSE(CurrentDateForm().century);
  EXPECT_NE(Today().year, 1999) << "the test clock is gone";
  EXPECT_FALSE(RaiseErrors());
  EXPECT_TRUE(ErrorChecking());
  EXPECT_EQ(LastErrorCode(), 0);
  // Checking is on again after the reset, so without the handler this report would halt the
  // process; the count shows the handler survived the reset.
  ReportError(212, "kept");
  EXPECT_EQ(handled, 1) << "the handler stays with whoever installed it";
  SetErrorHandler(nullptr);
  ResetEngine();
}

TEST(ResetEngineDeathTest, AFilterBeforeStartupHaltsInsteadOfBeingIgnored) {
  svtest::TempDir dir;
  const std::string name = dir.File("t.dbf");
  ASSERT_TRUE(CreateDBF(name, {{"t_name", 'C', 8, 0}}));
  ASSERT_TRUE(Use(name));
  // EXPECT_DEATH runs the block in a child process, so clearing started there leaves the parent's
  // engine and open table for the ResetEngine below.
  EXPECT_DEATH(
      {
        Engine().started = false;
        Set_Filter_To("t_name = \"A\"");
      },
      "before EngineStartup");
  ResetEngine();
}

}  // namespace
}  // namespace sv
