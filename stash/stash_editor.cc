/*
 * Carries out the stash editor's handlers on the stash table, the master thread table and the
 * settings table. Handlers that reorder the stash or print it first store the current record. The
 * work that faces other windows (the chip window, the add window and the listing) goes through
 * callbacks, and each one is skipped while unset. The brand filter set by FormShow stays in place
 * until Ok clears it.
 */
#include "stash/stash_editor.h"

#include "match/table_locks.h"
#include "support/text.h"

namespace sv {

namespace {
constexpr const char kBrandFilter[] = "m_company = \"OSTRA\"";
constexpr uint8_t kOrderMco = 1, kOrderMty = 2, kOrderMcolor = 3, kOrderMall = 5;
constexpr uint8_t kMasterOrderMnall = 6;
}  // namespace

StashEditor::StashEditor(ProgramTables& tables, UserPort& port) : tables_(tables), port_(port) {}

void StashEditor::FormShow() {
  TTzDbf& stash = tables_.ownspool;
  stash.SetOrderTo(kOrderMco);
  stash.SetFilterTo(kBrandFilter);
  stash.GoTop();
}

void StashEditor::TitleClick(int column) {
  TTzDbf& stash = tables_.ownspool;
  // The click moves the table: an edit of the current row is kept first.
  StoreCurrentRecord(stash);
  switch (column) {
    case kCompany: stash.SetOrderTo(kOrderMco); break;
    case kType: stash.SetOrderTo(kOrderMty); break;
    case kColor: stash.SetOrderTo(kOrderMcolor); break;
    // A click on any other column changes no order but still returns to the first row.
    default: break;
  }
  stash.GoTop();
}

void StashEditor::DblClick() {
  TTzDbf& stash = tables_.ownspool;
  TTzDbf& master = tables_.manthread;
  master.SetOrderTo(kMasterOrderMnall);
  // An empty grid has no thread to look up; its blank key finds nothing.
  const std::string key =
      stash.GetField("m_company") + stash.GetField("m_type") + stash.GetField("m_color");
  // The found record must also be a real row. An empty stash or a missed key gives the message
  // instead.
  if (!stash.dEOF() && master.Find(key) && !master.dEOF()) {
    ChipThread t{master.GetField("t_company"), master.GetField("t_type"),
                 master.GetField("t_name"), master.GetField("t_color")};
    t.red = master.GetLongField("t_red");
    t.green = master.GetLongField("t_green");
    t.blue = master.GetLongField("t_blue");
    // packed puts red in the low byte: red 10, green 20 and blue 30 give 10 + 5120 + 1966080 =
    // 1971210.
    t.packed = static_cast<uint32_t>(t.red) + 256u * static_cast<uint32_t>(t.green) +
               65536u * static_cast<uint32_t>(t.blue);
    if (show_chip) show_chip(t);
    return;
  }
  port_.MessageDialog("", "I", "No Color Info", "OK");
}

void StashEditor::AddToStash() {
  TTzDbf& stash = tables_.ownspool;
  StoreCurrentRecord(stash);
  // The reorder and the rewind run only after the add window has returned.
  if (show_add_from) show_add_from();
  stash.SetOrderTo(kOrderMall);
  stash.GoTop();
}

void StashEditor::DeleteThread() {
  // Only the answer 'O' goes on, and the answer is checked before the table is touched.
  if (port_.MessageDialog("", "?", "Delete Thread", "Cancel Ok") != 'O') return;
  TTzDbf& stash = tables_.ownspool;
  if (stash.dEOF()) return;
  DeleteLocked(stash);
}

void StashEditor::Print() {
  TTzDbf& stash = tables_.ownspool;
  StoreCurrentRecord(stash);
  stash.GoTop();
  // The grid must not follow the report's record moves.
  ControlsOff quiet(stash);
  const std::string printer = TrimRightText(tables_.params.GetField("fullpage"));
  if (run_listing) run_listing(printer);
}

void StashEditor::Ok() {
  TTzDbf& stash = tables_.ownspool;
  StoreCurrentRecord(stash);
  // An empty filter makes every stash record visible again.
  stash.SetFilterTo("");
  stash.GoTop();
}

}  // namespace sv
