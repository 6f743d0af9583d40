// Program tables in a fresh folder, with small stashes, selection lists and
// master threads written through the table components, and a read-back of
// the stash file as a fresh start of the program would see it.
#ifndef SV_TESTS_STASH_STASH_FIXTURE_H_
#define SV_TESTS_STASH_STASH_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/work_area.h"
#include "match/program_tables.h"
#include "match/table_locks.h"
#include "support/text.h"
#include "testlib/temp_dir.h"

namespace svtest {

struct StashRow {
  std::string company, type, name, color;
  int onhand = 1;
  std::string location;
};

struct ListRow {
  std::string company, type, name, color;
  bool marked = false;
  int red = 0, green = 0, blue = 0;
};

// A stash line as text: "COMPANY|TYPE|NAME|COLOR|ONHAND|LOCATION", trimmed.
inline std::string StashLine(sv::TTzODbf& t) {
  return sv::TrimRightText(t.GetField("m_company")) + "|" + sv::TrimRightText(t.GetField("m_type")) +
         "|" + sv::TrimRightText(t.GetField("m_name")) + "|" +
         sv::TrimRightText(t.GetField("m_color")) + "|" + sv::TrimText(t.GetField("m_onhand")) +
         "|" + sv::TrimRightText(t.GetField("m_location"));
}

class StashTablesTest : public ::testing::Test {
 protected:
  StashTablesTest() : here_(dir_.path()) {
    sv::CloseAllAreas();
    tables_ = std::make_unique<sv::ProgramTables>();
    tables_->OpenAll();
    sv::TTzDbf& p = tables_->params;
    p.ClearRecord();
    sv::AppendLocked(p);
  }
  ~StashTablesTest() override {
    tables_.reset();
    sv::CloseAllAreas();
  }

  sv::ProgramTables& tables() { return *tables_; }

  void AddStash(const std::vector<StashRow>& rows) {
    sv::TTzDbf& t = tables_->ownspool;
    for (const StashRow& r : rows) {
      t.ClearRecord();
      t.SetCField("m_company", r.company);
      t.SetCField("m_type", r.type);
      t.SetCField("m_name", r.name);
      t.SetCField("m_color", r.color);
      t.SetLongField("m_onhand", r.onhand);
      t.SetCField("m_location", r.location);
      sv::AppendLocked(t);
    }
  }

  void AddList(const std::vector<ListRow>& rows) { AddThreads(tables_->inthread, rows, true); }
  // Master threads share the list's layout up to the colour values.
  void AddMaster(const std::vector<ListRow>& rows) { AddThreads(tables_->manthread, rows, false); }

  static void AddThreads(sv::TTzDbf& t, const std::vector<ListRow>& rows, bool with_mark) {
    for (const ListRow& r : rows) {
      t.ClearRecord();
      t.SetCField("t_company", r.company);
      t.SetCField("t_type", r.type);
      t.SetCField("t_name", r.name);
      t.SetCField("t_color", r.color);
      t.SetLongField("t_red", r.red);
      t.SetLongField("t_green", r.green);
      t.SetLongField("t_blue", r.blue);
      if (with_mark) t.SetLField("add_qty", r.marked);
      sv::AppendLocked(t);
    }
  }

  // Deletes every record whose company field holds `company`.
  static void DeleteCompany(sv::TTzDbf& t, const std::string& field, const std::string& company) {
    t.SetFilterTo("");
    t.SetOrderTo(0);
    std::vector<int32_t> doomed;
    for (t.GoTop(); !t.dEOF(); t.Skip(1)) {
      if (sv::TrimRightText(t.GetField(field)) == company) doomed.push_back(t.RecNo());
    }
    for (int32_t r : doomed) {
      t.Go(r);
      sv::DeleteLocked(t);
    }
  }

  // The visible lines of a table from its first visible record on, in its
  // current order; leaves it at its end.
  static std::vector<std::string> Visible(sv::TTzODbf& t) {
    std::vector<std::string> lines;
    for (t.GoTop(); !t.dEOF(); t.Skip(1)) lines.push_back(StashLine(t));
    return lines;
  }

  // The marked colour numbers of the selection list's visible rows.
  std::vector<std::string> Marked() {
    std::vector<std::string> colours;
    sv::TTzDbf& t = tables_->inthread;
    for (t.GoTop(); !t.dEOF(); t.Skip(1)) {
      if (t.GetLField("add_qty")) colours.push_back(sv::TrimRightText(t.GetField("t_color")));
    }
    return colours;
  }

  // Closes every table, as the program does at exit, and opens them again as
  // a new start would: what the files hold. The stash lines come in record
  // order without filter, deleted records hidden.
  std::vector<std::string> StashFileAfterRestart() {
    tables_.reset();
    sv::CloseAllAreas();
    tables_ = std::make_unique<sv::ProgramTables>();
    tables_->OpenAll();
    tables_->ownspool.SetOrderTo(0);
    return Visible(tables_->ownspool);
  }

  TempDir dir_;
  ScopedChdir here_;
  std::unique_ptr<sv::ProgramTables> tables_;
};

}  // namespace svtest

#endif  // SV_TESTS_STASH_STASH_FIXTURE_H_
