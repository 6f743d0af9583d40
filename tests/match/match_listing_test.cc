// The listing behind svmatch, called as a library on small tables.
#include "match/match_listing.h"

#include <gtest/gtest.h>

#include "engine/dbf_table.h"
#include "engine/error.h"
#include "match/program_tables.h"
#include "testlib/master_rows.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

// SetUp writes four master rows and a settings record with tolerance 10. The red MADEIRA row
// serves as the source, and the OSTRA rows are the candidates.
class MatchListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteMaster({{"MADEIRA", "RAYON", "RED", "1000", 255, 0, 0},
                 {"OSTRA", "POLY", "FAR", "1001", 0, 0, 255},
                 {"OSTRA", "POLY", "NEAR", "7", 250, 10, 10},
                 {"OSTRA", "POLY", "EXACT", "2000", 255, 0, 0}});
    WriteSettings(10);
  }

  void WriteMaster(const std::vector<svtest::MasterRow>& rows) {
    const std::string path = dir_.File(kManthreadFile);
    ASSERT_TRUE(CreateDBF(path, FieldSpecsOf(kManthreadFile)));
    DbfTable t;
    ASSERT_TRUE(OpenDbf(t, path, true));
    ASSERT_TRUE(svtest::AppendMasterRows(t, rows));
    ASSERT_TRUE(CloseDbf(t));
  }

  // One settings record with this perc_limit; none for a negative value.
  void WriteSettings(int perc_limit) {
    const std::string path = dir_.File(kParamsFile);
    ASSERT_TRUE(CreateDBF(path, FieldSpecsOf(kParamsFile)));
    // The file is created either way and only the record is skipped, so the no-record case reads
    // an empty table.
    if (perc_limit < 0) return;
    DbfTable t;
    ASSERT_TRUE(OpenDbf(t, path, true));
    fv::SetInt(t, 1, perc_limit);
    GatherRecord(t);
    ASSERT_TRUE(PutDbfRecord(t, 1));
    ASSERT_TRUE(CloseDbf(t));
  }

  // Rgb builds a request by colour rather than by palette and number, against the temp folder. Its
  // tolerance is left unset, so it is taken from the settings.
  MatchRequest Rgb(int r, int g, int b) {
    MatchRequest request;
    request.data = dir_.path();
    request.red = r;
    request.green = g;
    request.blue = b;
    return request;
  }

  svtest::TempDir dir_;
};

TEST_F(MatchListingTest, ListsOwnThreadsClosestFirstInBothForms) {
  MatchRequest request;
  request.data = dir_.path();
  request.palette = "Madeira";
  request.number = "1000";
  // Madeira 1000 resolves to the red row. EXACT then matches at 0, NEAR comes second, and the blue
  // FAR row falls outside tolerance 10.
  const MatchListing listing = ListMatches(request);
  ASSERT_EQ(listing.status, kListed) << listing.message;
  EXPECT_EQ(listing.source, "Source: MADEIRA 1000 (RAYON, RED), RGB 255,0,0; tolerance 10");
  ASSERT_EQ(listing.lines.size(), 2u) << "the own threads within the tolerance";
  EXPECT_EQ(listing.lines[0].match, 0);
  EXPECT_EQ(listing.lines[1].color, "7       ");

  // The readable form gives the source line, a blank line, a header, then one row per thread: five
  // lines for two threads. The tab form gives only the thread rows.
  const std::vector<std::string> table = ListingLines(listing, false);
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0], listing.source);
  EXPECT_EQ(table[1], "");
  EXPECT_EQ(table[2], "  %  #         NAME                  TYPE          RGB");
  EXPECT_EQ(table[3], "  0  2000      EXACT                 POLY          255,0,0");
  EXPECT_EQ(ListingLines(listing, true),
            (std::vector<std::string>{"0\t2000\tEXACT\tPOLY\t255,0,0",
                                      std::to_string(listing.lines[1].match) + "\t7\tNEAR\tPOLY\t250,10,10"}));
}

TEST_F(MatchListingTest, OutcomesOtherThanAListing) {
  struct Case {
    const char* what;
    int perc_limit;  // written to the settings table; -1 for no record
    std::optional<int> tolerance;
    int r, g, b;
    int status;
    std::string message;
  };
  const std::string params = dir_.File(kParamsFile);
  // Settings tolerances from 5 to 30 are accepted. A given tolerance means the settings are not
  // read, so a stored 40 is ignored in that case.
  const Case cases[] = {
      {"own colour", 10, std::nullopt, 255, 0, 0, kListed, ""},
      {"nothing near", 10, std::nullopt, 0, 255, 0, kZeroMatches,
       "Zero Matches Found at Current Tolerance"},
      {"settings out of range", 40, std::nullopt, 255, 0, 0, kBadRequest,
       "perc_limit of " + params + " is 40, not a tolerance from 5 to 30; give --tolerance"},
      {"given tolerance, settings unread", 40, 30, 255, 0, 0, kListed, ""},
      {"no settings record", -1, std::nullopt, 255, 0, 0, kBadRequest,
       params + " holds no settings record; give --tolerance"},
  };
  for (const Case& c : cases) {
    // Each case rewrites the settings file, so no case depends on the one before it.
    WriteSettings(c.perc_limit);
    MatchRequest request = Rgb(c.r, c.g, c.b);
    request.tolerance = c.tolerance;
    const MatchListing listing = ListMatches(request);
    EXPECT_EQ(listing.status, c.status) << c.what;
    EXPECT_EQ(listing.message, c.message) << c.what;
    // Lines are filled only for kListed; every other outcome leaves them empty.
    EXPECT_EQ(listing.lines.empty(), c.status != kListed) << c.what;
  }

  // A number that is not in the master table gives kNoColorInfo even with a valid tolerance.
  MatchRequest unknown;
  unknown.data = dir_.path();
  unknown.palette = "Madeira";
  unknown.number = "4242";
  unknown.tolerance = 10;
  EXPECT_EQ(ListMatches(unknown).status, kNoColorInfo);
  EXPECT_EQ(ListMatches(unknown).message, "No Color Info on File");
}

TEST_F(MatchListingTest, EngineFailuresGiveTheEngineTextAndLeaveTheRaiseSwitch) {
  // With the master file removed, the listing fails inside the engine and carries the engine's own
  // error text. The raise switch is off before the call and still off after it.
  ASSERT_EQ(std::remove(dir_.File(kManthreadFile).c_str()), 0);
  ASSERT_FALSE(RaiseErrors());
  const MatchListing listing = ListMatches(Rgb(1, 2, 3));
  EXPECT_EQ(listing.status, kTableFailure);
  EXPECT_NE(listing.message.find("Error # 2 (File not found)\n"), std::string::npos) << listing.message;
  EXPECT_FALSE(RaiseErrors());
}

}  // namespace
}  // namespace sv
