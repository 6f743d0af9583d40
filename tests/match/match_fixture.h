// A data folder made from the shipped tables, opened as the main window opens
// it and prepared as its start-up prepares it, with a scripted user and a
// recording stand-in for the window's controls.
#ifndef SV_TESTS_MATCH_MATCH_FIXTURE_H_
#define SV_TESTS_MATCH_MATCH_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/work_area.h"
#include "match/colour_match.h"
#include "match/data_folder.h"
#include "match/main_form_steps.h"
#include "match/program_tables.h"
#include "match/table_locks.h"
#include "testlib/engine_fixture.h"
#include "testlib/scripted_port.h"
#include "testlib/temp_dir.h"

namespace svtest {

class RecordingMatchView : public sv::MatchView {
 public:
  void ClearNumberBox() override { events.push_back("clear number"); }
  void FocusNumberBox() override { events.push_back("focus number"); }
  void ClearPaletteText() override { events.push_back("clear palette"); }
  void RedrawResultGrid() override { events.push_back("redraw grid"); }
  void SetChips(int32_t source, int32_t match) override {
    source_chip = source;
    match_chip = match;
    events.push_back("chips");
  }
  std::vector<std::string> events;
  int32_t source_chip = -1, match_chip = -1;
};

// Copies the shipped tables into a fresh folder.
inline void CopyShippedTables(const std::string& folder) {
  for (const std::string& name : sv::ShippedTableNames()) {
    std::filesystem::copy_file(std::string(SV_SHIPPED_DATA_DIR) + "/" + name, folder + "/" + name);
  }
}

class MatchTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CopyShippedTables(dir.path());
    here = std::make_unique<ScopedChdir>(dir.path());
    Open();
  }
  void TearDown() override {
    match.reset();
    tables.reset();
    here.reset();
    EngineTest::TearDown();
  }

  // Opens the tables and runs the start-up steps, as the program does.
  void Open() {
    tables = std::make_unique<sv::ProgramTables>();
    tables->OpenAll();
    perc_limit = sv::PrepareWorkingTables(*tables);
    match = std::make_unique<sv::ColourMatch>(*tables, port, view);
  }

  void SetSetting(const char* field, int32_t value) {
    tables->params.SetLongField(field, value);
    sv::ReplaceLocked(tables->params);
  }
  void SetFlag(const char* field, bool value) {
    tables->params.SetLField(field, value);
    sv::ReplaceLocked(tables->params);
  }

  // A thread in the stash.
  void AddToStash(const std::string& company, const std::string& type, const std::string& color,
                  const std::string& name, const std::string& location) {
    sv::TTzDbf& s = tables->ownspool;
    s.ClearRecord();
    s.SetCField("m_company", company);
    s.SetCField("m_type", type);
    s.SetCField("m_color", color);
    s.SetCField("m_name", name);
    s.SetLongField("m_onhand", 1);
    s.SetCField("m_location", location);
    sv::AppendLocked(s);
  }

  struct Line {
    std::string t_company, t_color, r_company, r_type, r_color, r_name, r_location, stops;
    int32_t r_match, s_tcolor, r_tcolor;
    bool r_inbox, keeper;
  };
  // The lines of a result-shaped table in its current order.
  static std::vector<Line> Lines(sv::TTzDbf& t) {
    std::vector<Line> out;
    for (t.GoTop(); !t.dEOF(); t.Skip(1)) {
      out.push_back({t.GetField("t_company"), t.GetField("t_color"), t.GetField("r_company"),
                     t.GetField("r_type"), t.GetField("r_color"), t.GetField("r_name"),
                     t.GetField("r_location"), t.GetField("stops"), t.GetLongField("r_match"),
                     t.GetLongField("s_tcolor"), t.GetLongField("r_tcolor"),
                     t.GetLField("r_inbox"), t.GetLField("keeper")});
    }
    t.GoTop();
    return out;
  }

  TempDir dir;
  std::unique_ptr<ScopedChdir> here;
  std::unique_ptr<sv::ProgramTables> tables;
  ScriptedPort port;
  RecordingMatchView view;
  std::unique_ptr<sv::ColourMatch> match;
  int32_t perc_limit = 0;
};

}  // namespace svtest

#endif  // SV_TESTS_MATCH_MATCH_FIXTURE_H_
