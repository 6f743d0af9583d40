// The main window's match request run headless on a copy of the shipped data.
#include "match/colour_match.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "match/colour.h"
#include "match/master_scan.h"
#include "match/match_fixture.h"
#include "match/palette_list.h"
#include "match/source_key.h"
#include "support/text.h"
#include "testlib/run_tool.h"

namespace sv {
namespace {

// Fixture for the match requests; the base class supplies the `match` object under test, the open
// `tables`, the recording `port` and `view`, and helpers such as Lines, SetFlag and SetSetting
// used below.
class ColourMatchTest : public svtest::MatchTest {
 protected:
  // The accepted OSTRA lines for a source, computed apart from the request
  // from the master file read in file order.
  std::vector<MatchLine> Expected(const ThreadColour& source, int tolerance) {
    // Builds the reference answer without going through the request. It opens the master table
    // from the shipped folder, locates its fields, converts the source colour to Lab and scans at
    // the same tolerance, keeping the lines in file order. EXPECT_TRUE is used instead of
    // ASSERT_TRUE because gtest only allows ASSERT_* in functions returning void. A failed step
    // still fails the test, but the function goes on and may return fewer lines.
    DbfTable t;
    EXPECT_TRUE(OpenDbf(t, std::string(SV_SHIPPED_DATA_DIR) + "/mnthread.svx", true));
    MasterFields f;
    std::string missing;
    // `missing` receives the names of any master fields that could not be found; only the boolean
    // result is checked here.
    EXPECT_TRUE(FindMasterFields(t, &f, &missing));
    std::vector<MatchLine> lines;
    // The request's lines are compared with these index by index, so the request must list its
    // lines in the same order as this scan.
    EXPECT_TRUE(ScanMasterTable(t, f, ToLab(source), tolerance, &lines));
    // The scan result is a separate vector, so the table can be closed before the lines are
    // returned.
    CloseDbf(t);
    return lines;
  }
};

// A successful palette request returns kListed and shows no message box. It must close every wait
// indication it opens: `wait_depth` is back to 0, and at least one wait happened.
TEST_F(ColourMatchTest, PaletteRequestListsOstraThreadsClosestFirstAndPaintsTheFirst) {
  EXPECT_EQ(match->calcbutnClick("Madeira", "1000", 10), MatchOutcome::kListed);
  EXPECT_TRUE(port.shown.empty());
  // Read straight after the request and before the lines are listed, so it shows the record the
  // request left current.
  const std::string current = tables->results.GetField("r_color");
  EXPECT_EQ(port.wait_depth, 0);
  EXPECT_GE(port.waits, 1);
  // The key is the upper-cased palette name padded to 12 characters, followed by the number padded
  // to 8. Example: 7 letters + 5 blanks = 12, then "1000" + 4 blanks = 8, for 20 in all.
  EXPECT_EQ(match->source_key(), "MADEIRA     1000    ");

  const auto lines = Lines(tables->results);
  // The source's master colour is packed from (40, 41, 42). The expected lines are computed for
  // that colour at the same tolerance of 10.
  const auto expected = Expected(ColourOfPacked(PackColour(40, 41, 42)), 10);
  ASSERT_EQ(lines.size(), expected.size());
  // At least three lines, so the ordering checks below compare more than one neighbour.
  ASSERT_GE(lines.size(), 3u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].t_company, "MADEIRA     ");
    EXPECT_EQ(lines[i].t_color, "1000    ");
    EXPECT_EQ(lines[i].r_company, "OSTRA       ");
    EXPECT_EQ(lines[i].r_color, expected[i].color);
    EXPECT_EQ(lines[i].r_match, expected[i].match);
    EXPECT_EQ(lines[i].r_name, expected[i].name);
    // Every line carries the source colour unchanged. Only the matched colour varies from line to
    // line.
    EXPECT_EQ(lines[i].s_tcolor, PackColour(40, 41, 42));
    EXPECT_EQ(lines[i].r_tcolor, expected[i].packed);
    EXPECT_FALSE(lines[i].r_inbox);
    // Result lines carry no stop number: the field is 60 blanks.
    EXPECT_EQ(lines[i].stops, Blanks(60));
  }
  // The results table's current record must be the first, closest line. The chips below are
  // painted from that line.
  EXPECT_EQ(current, lines[0].r_color) << "left on the closest line";
  EXPECT_EQ(view.source_chip, lines[0].s_tcolor);
  EXPECT_EQ(view.match_chip, lines[0].r_tcolor);
  // The view is cleared first (number box, then palette), then the number box gets the focus, and
  // only then are the chips painted.
  EXPECT_EQ(view.events, (std::vector<std::string>{"clear number", "clear palette",
                                                   "focus number", "chips"}));
  // The tolerance passed with the request is written into the settings table.
  EXPECT_EQ(tables->params.GetLongField("perc_limit"), 10) << "the track bar is stored";
}

// An arc palette entry searches by company, type word and number. The entry's full name is
// upper-cased, padded to 12 and stored as the source company.
TEST_F(ColourMatchTest, ArcRequestSearchesByTypeAndKeepsThePaletteAsSourceCompany) {
  EXPECT_EQ(match->calcbutnClick("ARC Rayon", "  920", 12), MatchOutcome::kListed);
  EXPECT_TRUE(match->arc_request());
  // Worked layout: "ARC" + 9 blanks = 12, "RAYON" + 7 blanks = 12, "920" + 5 blanks = 8. The
  // leading blanks of "  920" are gone.
  EXPECT_EQ(match->arc_key(), "ARC" + Blanks(9) + "RAYON" + Blanks(7) + "920" + Blanks(5));
  const auto lines = Lines(tables->results);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].t_company, "ARC RAYON   ");
  EXPECT_EQ(lines[0].t_color, "920     ") << "the number is left-trimmed";
  EXPECT_EQ(lines[0].r_color, "1013    ");

  // The next, non-ARC request clears the flag.
  match->calcbutnClick("Madeira", "1000", 10);
  // The arc flag belongs to the last request only; a plain palette request resets it.
  EXPECT_FALSE(match->arc_request());
}

// Each way of naming a source that is not on file: an unknown number, an empty palette, an empty
// number, and an arc type that has no such number.
TEST_F(ColourMatchTest, SourcesNotOnFileEndWithNoColorInfo) {
  struct Case {
    const char* palette;
    const char* number;
  } cases[] = {{"Madeira", "99999"}, {"", "1000"}, {"Madeira", ""}, {"ARC Poly", "920"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.palette) + "/" + c.number);
    // The recorded boxes and view events are cleared per case, so each case's checks see only its
    // own request.
    port.shown.clear();
    view.events.clear();
    EXPECT_EQ(match->calcbutnClick(c.palette, c.number, 10), MatchOutcome::kNoColorInfo);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, "");
    EXPECT_EQ(port.shown[0].kind, "I");
    EXPECT_EQ(port.shown[0].message, "No Color Info on File");
    EXPECT_EQ(port.shown[0].buttons, "OK");
    EXPECT_EQ(tables->results.RecCount(), 0);
    // Unlike a listed request, the palette is not cleared and no chips are painted; only the
    // number box is cleared and refocused.
    EXPECT_EQ(view.events, (std::vector<std::string>{"clear number", "focus number"}));
  }
}

// The zero-match box is driven by the matches table. In the stash-only case below, the stash
// filter empties the results while the matches table still has lines, so no box appears.
TEST_F(ColourMatchTest, ZeroMatchesIsCountedOnTheMatchTableNotTheResults) {
  // Pure yellow has no OSTRA thread within 5.
  EXPECT_EQ(match->BlenderMatch(PackColour(255, 255, 0), 5), MatchOutcome::kZeroMatches);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Zero Match Count");
  EXPECT_EQ(port.shown[0].kind, "I");
  EXPECT_EQ(port.shown[0].message, "Zero Matches Found at Current Tolerance");
  // With nothing listed, both chips are painted black (packed 0).
  EXPECT_EQ(view.source_chip, 0);
  EXPECT_EQ(view.match_chip, 0);

  // Stash only, nothing owned: an empty list and no message.
  port.shown.clear();
  SetFlag("stashonly", true);
  EXPECT_EQ(match->calcbutnClick("Madeira", "1000", 10), MatchOutcome::kListed);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(tables->results.RecCount(), 0);
  // The scan itself found lines; only the stash filter removed them from the results.
  EXPECT_GT(tables->matches.RecCount(), 0);
  EXPECT_EQ(view.source_chip, 0) << "no result line: black chips";
}

// A blender request names its source by the packed colour, written in decimal and right-aligned in
// 8 characters. Examples: 0xFFFFFF gives "16777215" (8 digits), and 0 gives 7 blanks followed by
// "0". The company is "CUSTOMLIST" + 2 blanks.
TEST_F(ColourMatchTest, BlenderRequestsNameThePackedColour) {
  struct Case {
    int32_t packed;
    const char* t_color;
  } cases[] = {{0xFFFFFF, "16777215"}, {0, "       0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    ASSERT_EQ(match->BlenderMatch(c.packed, 30), MatchOutcome::kListed);
    const auto lines = Lines(tables->results);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].t_company, "CUSTOMLIST  ");
    EXPECT_EQ(lines[0].t_color, c.t_color);
    EXPECT_EQ(lines[0].s_tcolor, c.packed);
    EXPECT_EQ(view.source_chip, c.packed);
  }
  // The flag is cleared: a following palette request looks its source up.
  EXPECT_EQ(match->calcbutnClick("Madeira", "99999", 10), MatchOutcome::kNoColorInfo);
}

// The stash marks matched lines by company, type and colour, which is why the second line's three
// keys are passed. Owned lines show the stash's name and location, each padded to 20.
TEST_F(ColourMatchTest, OwnedThreadsShowTheStashNameAndLocation) {
  match->calcbutnClick("Madeira", "1000", 10);
  const auto before = Lines(tables->results);
  ASSERT_GE(before.size(), 2u);
  // The second line is chosen so that the owned line is not the first. With stash only, it then
  // becomes the sole and first line, and the match chip is painted from it.
  AddToStash(before[1].r_company, before[1].r_type, before[1].r_color, "MY OWN BLACK", "DRAWER 2");

  SetFlag("stashonly", false);
  match->calcbutnClick("Madeira", "1000", 10);
  auto lines = Lines(tables->results);
  ASSERT_EQ(lines.size(), before.size());
  EXPECT_FALSE(lines[0].r_inbox);
  EXPECT_EQ(lines[0].r_location, Blanks(20));
  EXPECT_TRUE(lines[1].r_inbox);
  // "MY OWN BLACK" is 12 characters + 8 blanks = 20. An unowned line's location is 20 blanks.
  EXPECT_EQ(lines[1].r_name, "MY OWN BLACK        ");
  EXPECT_EQ(lines[1].r_location, "DRAWER 2            ");

  SetFlag("stashonly", true);
  match->calcbutnClick("Madeira", "1000", 10);
  lines = Lines(tables->results);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].r_color, before[1].r_color);
  EXPECT_EQ(view.match_chip, before[1].r_tcolor);
}

// The `clearkeep` setting decides which lines of the previous request are moved to the pick list
// when the next request starts. The cases fit 1 keeping owned lines, 2 keeping held lines, 3
// keeping both, and 7 keeping all kinds.
TEST_F(ColourMatchTest, ClearKeepDecidesWhichPreviousLinesReachThePickList) {
  struct Case {
    int clearkeep;
    // Which previous lines survive: line 2 is owned, line 3 held, the rest neither.
    bool owned_kept, held_kept, other_kept;
  } cases[] = {
      {0, false, false, false}, {1, true, false, false}, {2, false, true, false},
      {3, true, true, false},   {7, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clearkeep);
    // Setting changed before the request whose results will be retired.
    SetSetting("clearkeep", c.clearkeep);
    // Emptied before each case so lines kept in an earlier case do not show up here.
    ZapLocked(tables->picklist);
    match->calcbutnClick("Madeira", "1000", 15);
    TTzDbf& results = tables->results;
    ASSERT_GE(results.RecCount(), 4);
    results.GoTop();
    // From the top, one Skip lands on the second record. That record is marked owned; the next one
    // is marked held.
    results.Skip(1);
    results.SetLField("r_inbox", true);
    // Each change is written before moving on; otherwise the marks would not be in the table the
    // next request reads.
    ReplaceLocked(results);
    results.Skip(1);
    results.SetLField("keeper", true);
    ReplaceLocked(results);
    const auto previous = Lines(results);
    // The request at 181 may itself have moved the previous case's lines here. This second
    // emptying leaves only the lines that the blender request below moves.
    ZapLocked(tables->picklist);

    view.events.clear();
    EXPECT_EQ(match->BlenderMatch(PackColour(40, 40, 40), 10), MatchOutcome::kListed);
    std::vector<std::string> expected, picked;
    for (size_t i = 0; i < previous.size(); ++i) {
      // Index 1 is the owned line, index 2 the held line, every other index a plain line.
      const bool kept = i == 1 ? c.owned_kept : i == 2 ? c.held_kept : c.other_kept;
      if (kept) expected.push_back(previous[i].r_color);
    }
    // Record order is the order the lines were appended in.
    tables->picklist.SetOrderTo(0);
    const auto in_order = Lines(tables->picklist);
    for (const auto& p : in_order) picked.push_back(p.r_color);
    EXPECT_EQ(picked, expected);
    // Only the last line appended is numbered: its record number and a stop.
    for (size_t i = 0; i < in_order.size(); ++i) {
      // Only the last appended line gets "N." with N its record number. Example: three kept lines
      // give blank, blank, "3.".
      const std::string want = i + 1 == in_order.size() ? std::to_string(i + 1) + "." : "";
      EXPECT_EQ(TrimRightText(in_order[i].stops), want) << i;
    }
    tables->picklist.SetOrderTo(1);
    EXPECT_GT(results.RecCount(), 0) << "the new request is listed";
    EXPECT_EQ(Lines(results)[0].t_company, "CUSTOMLIST  ");
    EXPECT_TRUE(match->called_from_match());
    // When nothing is kept, the focus move is the first thing the view sees.
    if (c.clearkeep == 0) {
      EXPECT_EQ(view.events.front(), "focus number");
    }
  }
}

// With `clearkeep` 7, every line moves to the pick list. A later request for a source already
// there asks whether to reuse it, and lists nothing in either case.
TEST_F(ColourMatchTest, ARepeatedSourceAsksAndEndsWithoutANewMatch) {
  SetSetting("clearkeep", 7);
  struct Case {
    const char* palette;
    const char* number;
  } sources[] = {{"Madeira", "1000"}, {"ARC Rayon", "920"}};
  for (const Case& s : sources) {
    SCOPED_TRACE(s.palette);
    // Emptied per source, so the count check at 236 sees only this source's lines.
    ZapLocked(tables->picklist);
    match->calcbutnClick(s.palette, s.number, 10);
    const int32_t lines = tables->results.RecCount();
    ASSERT_GT(lines, 0);
    // The next request retires the lines (and finds no source); a third one
    // on the same source finds them in the pick list.
    match->calcbutnClick("Madeira", "99999", 10);
    // The unknown-number request still retires the previous lines before it fails to find its own
    // source.
    ASSERT_EQ(tables->picklist.RecCount(), lines);

    // 'N' runs after 'Y', so its `before` already includes whatever the 'Y' pass left.
    for (char answer : {'Y', 'N'}) {
      port.shown.clear();
      port.Answer(answer);
      const int32_t before = tables->picklist.RecCount();
      view.events.clear();
      EXPECT_EQ(match->calcbutnClick(s.palette, s.number, 10), MatchOutcome::kDuplicate);
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].caption, "");
      EXPECT_EQ(port.shown[0].kind, "?");
      EXPECT_EQ(port.shown[0].message, "Duplicate Source Color - Use Existing Match?");
      EXPECT_EQ(port.shown[0].buttons, "Yes_Use_Existing No_Add_Another");
      EXPECT_EQ(tables->results.RecCount(), 0);
      EXPECT_EQ(view.events.back(), "focus number");
      // 'Y' reuses the existing lines and adds nothing.
      if (answer == 'Y') {
        EXPECT_EQ(tables->picklist.RecCount(), before);
      }
      if (answer == 'N') {
        // 'N' appends one line to the pick list. In record order the last record is that line; it
        // names the source company and has no stop number.
        ASSERT_EQ(tables->picklist.RecCount(), before + 1);
        tables->picklist.SetOrderTo(0);
        tables->picklist.Go(tables->picklist.RecCount());
        EXPECT_EQ(TrimRightText(tables->picklist.GetField("t_company")),
                  TrimRightText(SourceCompany(s.palette)));
        EXPECT_EQ(TrimRightText(tables->picklist.GetField("stops")), "");
      }
    }
  }
}

// The window and the command-line tool must produce identical output for many sources, line for
// line.
TEST_F(ColourMatchTest, TheWindowAndSvmatchListTheSameLinesForFiftySources) {
  // Fifty sources spread over the lines of the palette list.
  struct Source {
    std::string palette, number;
  };
  std::vector<Source> sources;
  {
    TTzDbf& m = tables->manthread;
    m.SetOrderTo(0);
    const int32_t count = m.RecCount();
    // Master records are sampled every count/60 records. Example: 6000 records give a step of 100,
    // so the candidates are records 1, 101, 201 and so on, stopping at 50 sources.
    for (int32_t n = 1; n <= count && sources.size() < 50; n += count / 60) {
      m.Go(n);
      const std::string company = TrimRightText(m.GetField("t_company"));
      const std::string type = TrimRightText(m.GetField("t_type"));
      // The first palette entry whose company matches is used. Arc entries must also match the
      // record's type word.
      for (std::string_view entry : kPaletteList) {
        const bool arc = IsArcRequest(entry);
        if (CompanyOfPaletteEntry(entry) != company) continue;
        if (arc && ArcTypeWord(entry) != type) continue;
        sources.push_back({std::string(entry), TrimRightText(m.GetField("t_color"))});
        break;
      }
    }
  }
  // Some sampled companies have no palette entry, so at least 40 of the candidates must yield a
  // source.
  ASSERT_GE(sources.size(), 40u);
  svtest::TempDir other;
  // The tool gets its own copy of the tables, so it never reads files the window has open.
  svtest::CopyShippedTables(other.path());
  for (const Source& s : sources) {
    SCOPED_TRACE(s.palette + " " + s.number);
    match->calcbutnClick(s.palette, s.number, 20);
    std::string window;
    for (const auto& l : Lines(tables->results)) {
      // Same tab-separated layout as the tool's output: match, colour, name and type, then the
      // packed colour split as low byte, middle byte and high byte.
      window += std::to_string(l.r_match) + "\t" + TrimRightText(l.r_color) + "\t" +
                TrimRightText(l.r_name) + "\t" + TrimRightText(l.r_type) + "\t" +
                std::to_string(l.r_tcolor & 0xFF) + "," + std::to_string((l.r_tcolor >> 8) & 0xFF) +
                "," + std::to_string(l.r_tcolor >> 16) + "\n";
    }
    svtest::ToolRun run = svtest::RunTool(
        "svmatch", {"--data", other.path(), "--tolerance", "20", "--tsv", "--palette", s.palette,
                    "--number", s.number});
    // The tool exits with 1 when it lists nothing and with 0 otherwise; its stderr is shown on
    // failure.
    EXPECT_EQ(run.status, window.empty() ? 1 : 0) << run.err;
    EXPECT_EQ(run.out, window);
  }
}

}  // namespace
}  // namespace sv
