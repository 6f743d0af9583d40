/*
 * Tests the stash listing's layout without a printer. FixedMetrics gives predictable text sizes,
 * the editor's Print runs LayOutStashListing through its run_listing hook, and Lines regroups each
 * page's text items by baseline so whole rows can be compared. The last two tests drive RunDetail
 * directly with DetailEvents to check page breaks and cancelling.
 */
#include "stash/stash_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "stash/stash_editor.h"
#include "stash_fixture.h"
#include "testlib/error_capture.h"
#include "testlib/scripted_port.h"

namespace sv {
namespace {

// Proportional enough to place things: a character is half its point size
// wide, a line 1.2 times its point size high.
class FixedMetrics : public FontMetrics {
 public:
  // At 12 points a line is 0.2 inch high and a character 1/12 inch wide; at 8 points a line is
  // about 0.133 inch.
  double LineHeight(const ReportFont& f) override { return f.points / 72 * 1.2; }
  double Ascent(const ReportFont& f) override { return f.points / 72 * 0.9; }
  double TextWidth(const ReportFont& f, std::string_view text) override {
    return static_cast<double>(text.size()) * f.points / 72 * 0.5;
  }
};

// A page's texts as lines: items on one baseline joined left to right by "|".
std::vector<std::string> Lines(const ReportPage& page) {
  // The map keys on the exact y, so lines come out top to bottom and only items on the very same
  // baseline join.
  std::map<double, std::vector<const ReportItem*>> by_line;
  for (const ReportItem& item : page.items) {
    if (item.kind == ReportItem::kText) by_line[item.y].push_back(&item);
  }
  std::vector<std::string> lines;
  for (auto& [y, items] : by_line) {
    std::sort(items.begin(), items.end(),
              [](const ReportItem* a, const ReportItem* b) { return a->x < b->x; });
    std::string line;
    for (const ReportItem* i : items) {
      // Items that are blank after trimming are dropped, so an empty location adds no field and
      // the GOLD row ends at "1".
      const std::string text = TrimText(i->text);
      if (!text.empty()) line += (line.empty() ? "" : "|") + text;
    }
    lines.push_back(line);
  }
  return lines;
}

const std::string kTitles = "Company|Number|Type|Name|OnHand|Location";

class StashListingTest : public svtest::StashTablesTest {
 protected:
  // Lays the listing out as the editor's Print does.
  std::vector<ReportPage> Print() {
    std::vector<ReportPage> pages;
    // The layout runs inside the hook, while Print holds the stash at its first record with
    // controls quiet; the pages are copied out.
    editor_.run_listing = [&](const std::string&) {
      ReportDocument doc(page_, metrics_);
      EXPECT_TRUE(LayOutStashListing(tables().ownspool, doc));
      pages = doc.Pages();
    };
    editor_.Print();
    return pages;
  }

  PageGeometry page_;  // letter, quarter-inch margins
  FixedMetrics metrics_;
  svtest::ScriptedPort port_;
  StashEditor editor_{tables(), port_};
};

TEST_F(StashListingTest, ThreeThreadsOnOnePageUnderTitleAndBoxedShadedTitles) {
  AddStash({{"OSTRA", "RAYON", "RED", "300", 2, "BOX A"},
            {"MADEIRA", "POLY", "BLUE", "100", 1, "SHELF"},
            {"OSTRA", "POLY", "GREEN", "200", 12, "BOX B"},
            {"OSTRA", "METAL", "GOLD", "100", 1, ""}});
  editor_.FormShow();
  // Starting away from the first row shows that the listing still begins at the top and that Print
  // returns there.
  tables().ownspool.Skip(2);
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Lines(pages[0]),
            (std::vector<std::string>{"SpoolVault - OwnSpool Database", "Page #   1", kTitles,
                                      "OSTRA|100|METAL|GOLD|1", "OSTRA|200|POLY|GREEN|12|BOX B",
                                      "OSTRA|300|RAYON|RED|2|BOX A"}));
  // Exact texts: the field at full width, the quantity in 4 characters.
  bool found_quantity = false, found_company = false;
  for (const ReportItem& i : pages[0].items) {
    // The quantity is right-aligned in four characters, and the company keeps its full field width
    // of 12.
    found_quantity |= i.text == "  12";
    found_company |= i.text == "OSTRA       ";
  }
  EXPECT_TRUE(found_quantity && found_company);
  // Six boxes, all four lines, 10 % shade, side by side from 0.5 inch.
  std::vector<const ReportItem*> boxes;
  for (const ReportItem& i : pages[0].items) {
    if (i.kind == ReportItem::kBox) boxes.push_back(&i);
  }
  ASSERT_EQ(boxes.size(), 6u);
  // The widths add up to 7.25 inches, so from 0.5 the last box ends at 7.75.
  const double widths[] = {1.5, 1.0, 1.0, 1.5, 0.75, 1.5};
  double x = 0.5;
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(boxes[k]->x, x);
    EXPECT_DOUBLE_EQ(boxes[k]->width, widths[k]);
    EXPECT_EQ(boxes[k]->lines, kBoxAll);
    EXPECT_EQ(boxes[k]->shade, 10);
    x += widths[k];
  }
  EXPECT_EQ(svtest::StashLine(tables().ownspool), "OSTRA|METAL|GOLD|100|1|") << "back on the first";
}

TEST_F(StashListingTest, ManyThreadsFillPagesAndRepeatThePageHeaderOnly) {
  std::vector<svtest::StashRow> rows;
  // Rows are appended in descending order, so only the colour order can bring 0001 first; i % 7
  // also gives some zero quantities.
  for (int i = 150; i >= 1; --i) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "%04d", i);
    rows.push_back({"OSTRA", "POLY", "SHADE " + std::to_string(i), colour, i % 7, "BIN"});
  }
  AddStash(rows);
  editor_.FormShow();
  const auto pages = Print();
  ASSERT_GE(pages.size(), 3u);
  // No item may reach lower than one inch above the page bottom.
  const double limit = page_.height - 1.0;
  int next_colour = 1;
  for (size_t p = 0; p < pages.size(); ++p) {
    const auto lines = Lines(pages[p]);
    size_t at = 0;
    if (p == 0) {
      EXPECT_EQ(lines[at++], "SpoolVault - OwnSpool Database");
    }
    const std::string number = std::to_string(p + 1);
    // The page number is right-aligned in four characters: page 1 gives "Page #   1".
    EXPECT_EQ(lines[at++], "Page #" + std::string(4 - number.size(), ' ') + number);
    EXPECT_EQ(lines[at++], kTitles);
    for (; at < lines.size(); ++at) {
      char colour[8];
      std::snprintf(colour, sizeof colour, "%04d", next_colour);
      // The first 11 characters are "OSTRA|", the four-digit colour and "|", so rows must run 0001
      // to 0150 across the pages.
      EXPECT_EQ(lines[at].substr(0, 11), std::string("OSTRA|") + colour + "|") << "page " << p + 1;
      ++next_colour;
    }
    double lowest = 0;
    for (const ReportItem& i : pages[p].items) lowest = std::max(lowest, i.bottom);
    EXPECT_LE(lowest, limit) << "page " << p + 1;
    if (p + 1 < pages.size()) {
      // Every page but the last is full: one more 8-point line would cross the limit.
      EXPECT_GT(lowest + metrics_.LineHeight({"arial", 8}), limit) << "page " << p + 1 << " is full";
    }
  }
  EXPECT_EQ(next_colour, 151);
}

TEST_F(StashListingTest, AnEmptyFilteredStashPrintsOneBlankLine) {
  AddStash({{"MADEIRA", "POLY", "BLUE", "100", 1, "SHELF"}});
  svtest::ErrorCapture errors;
  editor_.FormShow();
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 1u);
  // An empty filtered stash still prints one detail line, whose only nonblank text is the quantity
  // 0.
  EXPECT_EQ(Lines(pages[0]), (std::vector<std::string>{"SpoolVault - OwnSpool Database",
                                                        "Page #   1", kTitles, "0"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(StashListingTest, FollowsTheEditorsOrderAfterATypeClick) {
  AddStash({{"OSTRA", "RAYON", "RED", "100", 2, ""},
            {"OSTRA", "METAL", "GOLD", "300", 1, ""},
            {"OSTRA", "POLY", "GREEN", "200", 3, ""}});
  editor_.FormShow();
  // After the type click the listing follows type order (METAL, POLY, RAYON) and not colour order
  // (100 to 300).
  editor_.TitleClick(StashEditor::kType);
  const auto lines = Lines(Print().at(0));
  // Three header lines plus three rows.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "OSTRA|300|METAL|GOLD|1");
  EXPECT_EQ(lines[4], "OSTRA|200|POLY|GREEN|3");
  EXPECT_EQ(lines[5], "OSTRA|100|RAYON|RED|2");
}

// A row taller than the room left on a page moves whole to the next page.
TEST(DetailShellTest, ARowThatDoesNotFitStartsTheNextPageWhole) {
  FixedMetrics metrics;
  PageGeometry page;
  // A 3-inch page with the 1-inch bottom limit leaves room for only a few 0.2-inch lines.
  page.height = 3;  // room for a few rows only
  ReportDocument doc(page, metrics);
  int row = 0;
  std::vector<bool> firsts;
  DetailEvents e;
  e.row_print = [&](ReportDocument& d, bool first) {
    if (first) firsts.push_back(true);
    d.SetFont("arial", 12);
    // Rows 2, 5, 8 and 11 print four lines each; the others print one.
    const int lines = row % 3 == 2 ? 4 : 1;
    for (int k = 0; k < lines; ++k) {
      d.PrintCenter("row " + std::to_string(row) + " line " + std::to_string(k), 2);
      d.NewLine();
    }
  };
  // Each row_after moves on and ends the detail after row 11, so 12 rows are printed.
  e.row_after = [&](ReportDocument&, bool& valid) { valid = ++row < 12; };
  ASSERT_TRUE(RunDetail(doc, e, DetailSections{}));
  ASSERT_GE(doc.Pages().size(), 3u);
  // row_print sees first as true once on each page.
  EXPECT_EQ(firsts.size(), doc.Pages().size());
  int printed_rows = 0;
  for (const ReportPage& p : doc.Pages()) {
    std::map<int, int> lines_of_row;
    for (const ReportItem& i : p.items) {
      EXPECT_LE(i.bottom, page.height - 1.0);
      // Texts read "row N line K", so substr(4) starts at N and stoi stops at the blank that
      // follows.
      lines_of_row[std::stoi(i.text.substr(4))]++;
    }
    // Each row that appears on a page must show all of its lines there, so no row is split between
    // pages.
    for (auto [r, n] : lines_of_row) EXPECT_EQ(n, r % 3 == 2 ? 4 : 1) << "row " << r << " split";
    printed_rows += static_cast<int>(lines_of_row.size());
  }
  EXPECT_EQ(printed_rows, 12);
}

TEST(DetailShellTest, CancelStopsBetweenRows) {
  FixedMetrics metrics;
  ReportDocument doc(PageGeometry{}, metrics);
  int rows = 0;
  DetailEvents e;
  e.row_print = [&](ReportDocument& d, bool) {
    d.PrintTab("x");
    d.NewLine();
    ++rows;
  };
  e.row_after = [](ReportDocument&, bool& valid) { valid = true; };
  // The cancel check runs between rows. Once five rows are printed it returns true and RunDetail
  // returns false, even though row_after keeps reporting more rows.
  EXPECT_FALSE(RunDetail(doc, e, DetailSections{}, [&] { return rows == 5; }));
  EXPECT_EQ(rows, 5);
}

}  // namespace
}  // namespace sv
