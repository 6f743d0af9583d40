/*
 * Carries out the handlers of the "Add From Thread Database" window on the selection list and the
 * stash. It filters the list table to one brand and stores each thread's add_qty mark in the file
 * as soon as it changes. It then copies every marked thread that the stash lacks into the stash as
 * a new record. The bulk passes wrap the tables in ControlsOff so their views repaint once, and
 * each pass ends back on the first row.
 */
#include "stash/add_from.h"

#include "match/table_locks.h"
#include "stash/stash_editor.h"

namespace sv {

namespace {
constexpr const char kBrandFilter[] = "t_company = \"OSTRA\"";
constexpr uint8_t kListOrderIncomp = 2;
constexpr uint8_t kStashOrderMcoall = 7;

// The mark is part of no key, so the index needs no update.
void StoreMark(TTzDbf& list, bool mark) {
  list.SetLField("add_qty", mark);
  ReplaceNoUpdateLocked(list);
}
}  // namespace

AddFromList::AddFromList(ProgramTables& tables, UserPort& port) : tables_(tables), port_(port) {}

void AddFromList::SetStatus(const std::string& text) {
  status_ = text;
  if (on_status) on_status(status_);
}

void AddFromList::FormShow() {
  TTzDbf& list = tables_.inthread;
  list.SetOrderTo(kListOrderIncomp);
  list.SetFilterTo(kBrandFilter);
  list.GoTop();
}

void AddFromList::ToggleMark() {
  TTzDbf& list = tables_.inthread;
  // An empty or filtered-out list has no current row, so nothing is flipped or written.
  if (list.dEOF()) return;
  list.SetLField("add_qty", !list.GetLField("add_qty"));
  ReplaceLocked(list);
}

void AddFromList::SelectAll() {
  TTzDbf& list = tables_.inthread;
  WaitCursor wait(port_);
  {
    ControlsOff quiet(list);
    for (list.GoTop(); !list.dEOF(); list.Skip(1)) StoreMark(list, true);
  }
  list.GoTop();
}

void AddFromList::UnselectAll() {
  TTzDbf& list = tables_.inthread;
  WaitCursor wait(port_);
  {
    ControlsOff quiet(list);
    for (list.GoTop(); !list.dEOF(); list.Skip(1)) {
      // Only rows that carry a mark are rewritten, so an unmarked row costs no write.
      if (list.GetLField("add_qty")) StoreMark(list, false);
    }
  }
  list.GoTop();
}

void AddFromList::AddSelected() {
  TTzDbf& list = tables_.inthread;
  TTzDbf& stash = tables_.ownspool;
  WaitCursor wait(port_);
  {
    ControlsOff quiet_list(list);
    list.GoTop();
    ControlsOff quiet_stash(stash);
    // A mark typed into the first row's check box reaches the file first.
    StoreCurrentRecord(list);
    list.GoTop();
    stash.SetOrderTo(kStashOrderMcoall);
    for (; !list.dEOF(); list.Skip(1)) {
      if (!list.GetLField("add_qty")) continue;
      // The stash key is the list's company, type and colour fields joined without a separator,
      // and it is sought in the stash order set just above. For example, "A", "B" and "12" give
      // "AB12".
      const std::string key =
          list.GetField("t_company") + list.GetField("t_type") + list.GetField("t_color");
      if (stash.Find(key)) continue;  // already owned: left as it is
      SetStatus("Adding " + key);
      stash.ClearRecord();
      stash.SetCField("m_company", list.GetField("t_company"));
      stash.SetCField("m_type", list.GetField("t_type"));
      stash.SetCField("m_color", list.GetField("t_color"));
      stash.SetCField("m_name", list.GetField("t_name"));
      // A new stash line starts with one spool on hand, and every other field stays as ClearRecord
      // left it.
      stash.SetLongField("m_onhand", 1);
      AppendLocked(stash);
    }
    // After the adds, the marks are cleared on every row, marked or not, with a plain Replace.
    for (list.GoTop(); !list.dEOF(); list.Skip(1)) {
      list.SetLField("add_qty", false);
      list.Replace();
    }
    SetStatus("All Records Added");
    list.GoTop();
  }
}

}  // namespace sv
