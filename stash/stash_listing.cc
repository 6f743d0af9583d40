/*
 * Lays out a printed listing of the stash table by handing four handlers to RunDetail as detail
 * events. The body header prints the title once. RowPrint prints the page header before the first
 * row of each page and then one line of fields. RowAfter moves to the next record, BodyFooter
 * rewinds the table, and titles and rows are both driven by kColumns.
 */
#include "stash/stash_listing.h"

#include "support/numbers.h"

namespace sv {

namespace {

struct ListingColumn {
  const char* title;
  const char* field;
  double width;
  Justify row_justify;
};

constexpr double kFirstColumn = 0.5;
// The order of the entries sets the order of both the title cells and the row fields, because
// PageHeader and RowPrint walk the same array.
constexpr ListingColumn kColumns[] = {
    {"Company", "m_company", 1.5, Justify::kLeft},  {"Number", "m_color", 1.0, Justify::kLeft},
    {"Type", "m_type", 1.0, Justify::kLeft},        {"Name", "m_name", 1.5, Justify::kLeft},
    {"OnHand", "m_onhand", 0.75, Justify::kCenter}, {"Location", "m_location", 1.5, Justify::kLeft},
};

// The first tab sits at kFirstColumn and each later one follows the previous tab. Titles get
// centred boxed tabs, while rows take each column's own justification with no lines.
void SetColumnTabs(ReportDocument& doc, bool titles) {
  doc.ClearTabs();
  bool first = true;
  for (const ListingColumn& c : kColumns) {
    const double at = first ? kFirstColumn : kAfterPreviousTab;
    if (titles) {
      doc.SetTab(at, Justify::kCenter, c.width, 0, kBoxAll, 10);
    } else {
      doc.SetTab(at, c.row_justify, c.width, 0, kNoLines, 0);
    }
    first = false;
  }
}

}  // namespace

void StashListing::BodyHeader(ReportDocument& doc) {
  doc.SetFont("arial", 14);
  doc.PrintCenter("SpoolVault - OwnSpool Database", doc.PageWidth() / 2);
  doc.NewLine();
}

void StashListing::PageHeader(ReportDocument& doc) {
  doc.SetFont("arial", 14);
  doc.PrintCenter("Page #" + IntToTextWidth(doc.CurrentPage(), 4), doc.PageWidth() / 2);
  doc.NewLine();
  doc.NewLine();
  doc.SetFont("arial", 9);
  doc.AdjustLine();
  SetColumnTabs(doc, true);
  for (const ListingColumn& c : kColumns) doc.PrintTab(c.title);
  doc.NewLine();
  doc.NewLine();
  doc.SetFont("arial", 8);
  doc.AdjustLine();
  // Row tabs must replace the title tabs here, or RowPrint's fields on this page would be printed
  // in boxed, centred cells.
  SetColumnTabs(doc, false);
}

void StashListing::RowPrint(ReportDocument& doc, bool first_of_page) {
  if (first_of_page) PageHeader(doc);
  for (const ListingColumn& c : kColumns) doc.PrintTab(stash_.GetField(c.field));
  doc.NewLine();
}

void StashListing::RowAfter(ReportDocument&, bool& valid) {
  // The table only moves while it is not at the end, and once it reaches the end `valid` turns
  // false and the run stops.
  if (!stash_.dEOF()) stash_.Skip(1);
  valid = !stash_.dEOF();
}

void StashListing::BodyFooter(ReportDocument&) { stash_.GoTop(); }

DetailEvents StashListing::Events() {
  DetailEvents e;
  e.body_header = [this](ReportDocument& d) { BodyHeader(d); };
  e.row_print = [this](ReportDocument& d, bool first) { RowPrint(d, first); };
  e.row_after = [this](ReportDocument& d, bool& valid) { RowAfter(d, valid); };
  e.body_footer = [this](ReportDocument& d) { BodyFooter(d); };
  return e;
}

bool LayOutStashListing(TTzODbf& stash, ReportDocument& doc,
                        const std::function<bool()>& cancelled) {
  StashListing listing(stash);
  // RunDetail's result is returned unchanged.
  return RunDetail(doc, listing.Events(), DetailSections{}, cancelled);
}

}  // namespace sv
