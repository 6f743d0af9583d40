/*
 * Lays out report pages as lists of positioned text and box items, measured through a FontMetrics.
 * It keeps a cursor state made of the font, the line top, the line height, the ascent and the tab
 * stops. Handlers draw through PrintCenter and PrintTab, which open the first page on demand.
 * RunDetail drives a body of rows, saving the state and item count before each row. A row that
 * crosses the limit can then be taken back and printed again at the top of a new page.
 */
#include "stash/report_document.h"

#include <algorithm>

namespace sv {

ReportDocument::ReportDocument(const PageGeometry& page, FontMetrics& metrics)
    : page_(page), metrics_(metrics) {
  // Line height and ascent start from the default font, so the first line has a height even before
  // any SetFont.
  AdjustLine();
}

void ReportDocument::SetFont(const std::string& name, double points) {
  // Setting the font leaves the line measures unchanged; AdjustLine, NewLine or StartPage applies
  // them.
  state_.font = ReportFont{name, points};
}

void ReportDocument::AdjustLine() {
  state_.line_height = metrics_.LineHeight(state_.font);
  state_.ascent = metrics_.Ascent(state_.font);
}

void ReportDocument::NewLine() {
  // The new line sits below the old one by the old font's height, and only then takes the current
  // font's measures.
  state_.line_top += state_.line_height;
  AdjustLine();
  state_.next_tab = 0;
}

void ReportDocument::StartPage(double top) {
  // Pages are numbered from 1, in the order they are started.
  pages_.push_back(ReportPage{static_cast<int>(pages_.size()) + 1, {}});
  state_.line_top = top;
  AdjustLine();
  state_.next_tab = 0;
  if (on_page_started) on_page_started(CurrentPage());
}

void ReportDocument::Draw(ReportItem item) {
  // Drawing before any StartPage opens page 1 at the top margin.
  if (pages_.empty()) StartPage(page_.margin_top);
  pages_.back().items.push_back(std::move(item));
}

void ReportDocument::PrintCenter(std::string_view text, double x) {
  ReportItem t;
  t.text = std::string(text);
  t.font = state_.font;
  t.width = metrics_.TextWidth(state_.font, text);
  t.height = state_.line_height;
  // x is the centre of the text: a text 2 inches wide centred at 4.25 starts at 3.25.
  t.x = x - t.width / 2;
  t.y = state_.line_top + state_.ascent;
  t.bottom = state_.line_top + state_.line_height;
  Draw(std::move(t));
}

void ReportDocument::ClearTabs() {
  state_.tabs.clear();
  state_.next_tab = 0;
}

void ReportDocument::SetTab(double position, Justify justify, double width, double margin,
                            unsigned lines, int shade) {
  if (position < 0) {
    // Any negative position follows on. With no tab set, it starts at the left margin; otherwise
    // it starts where the last tab ends, so a tab at 0.5 with width 2 puts the next one at 2.5.
    position = state_.tabs.empty() ? page_.margin_left
                                   : state_.tabs.back().position + state_.tabs.back().width;
  }
  state_.tabs.push_back(ReportTab{position, justify, width, margin, lines, shade});
}

void ReportDocument::PrintTab(std::string_view text) {
  // With no tabs set, text goes into one left-justified tab that spans the printable width between
  // the margins.
  ReportTab tab{page_.margin_left, Justify::kLeft, page_.width - page_.margin_left - page_.margin_right};
  if (!state_.tabs.empty()) {
    // Past the last tab the index wraps to the first, so N texts fill N tabs and the next call
    // starts over; ClearTabs also resets the index.
    if (state_.next_tab >= state_.tabs.size()) state_.next_tab = 0;
    tab = state_.tabs[state_.next_tab++];
  }
  const double top = state_.line_top, height = state_.line_height;
  // A box is drawn under the text only when the tab has border lines or shade. It covers the whole
  // tab width at the current line's height.
  if (tab.lines != kNoLines || tab.shade > 0) {
    ReportItem box;
    box.kind = ReportItem::kBox;
    box.x = tab.position;
    box.y = top;
    box.width = tab.width;
    box.height = height;
    box.lines = tab.lines;
    box.shade = tab.shade;
    box.bottom = top + height;
    Draw(std::move(box));
  }
  ReportItem t;
  t.text = std::string(text);
  t.font = state_.font;
  t.width = metrics_.TextWidth(state_.font, text);
  t.height = height;
  const double left = tab.position + tab.margin, right = tab.position + tab.width - tab.margin;
  switch (tab.justify) {
    case Justify::kLeft: t.x = left; break;
    // For example, with left 1 and right 3, a text 1 inch wide starts at 1.5.
    case Justify::kCenter: t.x = (left + right - t.width) / 2; break;
    case Justify::kRight: t.x = right - t.width; break;
  }
  t.y = top + state_.ascent;
  t.bottom = top + height;
  Draw(std::move(t));
}

size_t ReportDocument::ItemCount() const {
  return pages_.empty() ? 0 : pages_.back().items.size();
}

double ReportDocument::LowestSince(size_t from) const {
  // With no page, or no items since from, the result is 0.
  double lowest = 0;
  if (pages_.empty()) return lowest;
  const auto& items = pages_.back().items;
  for (size_t i = from; i < items.size(); ++i) lowest = std::max(lowest, items[i].bottom);
  return lowest;
}

void ReportDocument::Rewind(size_t from, const State& state) {
  // A from at or beyond the item count leaves the items as they are, but the state is restored in
  // every case.
  if (!pages_.empty() && from < pages_.back().items.size()) {
    pages_.back().items.resize(from);
  }
  state_ = state;
}

bool RunDetail(ReportDocument& doc, const DetailEvents& events, const DetailSections& sections,
               const std::function<bool()>& cancelled) {
  const PageGeometry& page = doc.Page();
  // Rows must end above this line: page height minus the gap, so 11 - 1.0 = 10 inches with the
  // default settings.
  const double limit = page.height - sections.row_bottom_gap;
  doc.StartPage(sections.header_top);
  if (events.body_header) events.body_header(doc);
  bool first_of_page = true;  // the first row of the body
  bool at_page_top = false;   // nothing printed on this page yet
  bool finished = true;
  for (;;) {
    if (cancelled && cancelled()) {
      finished = false;
      break;
    }
    // A row is at least one line high.
    if (!at_page_top && doc.LineTop() + doc.LineHeight() > limit) {
      doc.StartPage(page.margin_top);
      first_of_page = at_page_top = true;
    }
    const ReportDocument::State before = doc.CurrentState();
    const size_t from = doc.ItemCount();
    if (events.row_print) events.row_print(doc, first_of_page);
    // The fit check is skipped on a page that has just started, so a row taller than the page is
    // printed once and overflows rather than breaking pages without end.
    if (!at_page_top && doc.LowestSince(from) > limit) {
      // The row does not fit: it starts the next page instead.
      doc.Rewind(from, before);
      doc.StartPage(page.margin_top);
      // The retried row is not checked again, so each row is retried at most once.
      if (events.row_print) events.row_print(doc, true);
    }
    first_of_page = at_page_top = false;
    bool valid = false;
    if (events.row_after) events.row_after(doc, valid);
    // The loop ends when row_after is missing or leaves valid false. Because row_print runs before
    // this check, every body prints at least one row.
    if (!valid) break;
  }
  // The footer also runs after a cancel: it puts the table back. It draws
  // nothing in this program, so no page is started for it.
  if (events.body_footer) events.body_footer(doc);
  return finished;
}

}  // namespace sv
