// One colour-match request of the main window on a copy of the shipped data,
// the table work behind a "Perform Color Match" click (palette Madeira 1000)
// and a "Color Blender" colour, tolerance 30. The window's part (grid refresh
// and chips) is measured by spoolvault_gui_bench.
//
// Target: 15 ms or less per request, the window included.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench_support.h"
#include "match/colour.h"
#include "match/colour_match.h"
#include "match/data_folder.h"
#include "match/main_form_steps.h"
#include "match/program_tables.h"

namespace sv {
namespace {

class NoView : public MatchView {
 public:
  void ClearNumberBox() override {}
  void FocusNumberBox() override {}
  void ClearPaletteText() override {}
  void RedrawResultGrid() override {}
  void SetChips(int32_t, int32_t) override {}
};

class SilentPort : public UserPort {
 public:
  char MessageDialog(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {
    return 'O';
  }
  bool InputDialog(const std::string&, const std::string&, const std::string&,
                   std::string&) override {
    return false;
  }
  void BeginWait() override {}
  void EndWait() override {}
};

// A data folder of its own, prepared as the program's start-up prepares it.
struct Program {
  Program() {
    svbench::Start();
    folder = svbench::BenchDir() + "/request";
    std::filesystem::remove_all(folder);
    PrepareDataFolder(folder, SV_SHIPPED_DATA_DIR);
    std::filesystem::current_path(folder);
    tables.OpenAll();
    PrepareWorkingTables(tables);
  }
  std::string folder;
  ProgramTables tables;
  SilentPort port;
  NoView view;
  ColourMatch match{tables, port, view};
};

void BM_PaletteRequest(benchmark::State& state) {
  auto p = std::make_unique<Program>();
  for (auto _ : state) {
    if (p->match.calcbutnClick("Madeira", "1000", 30) != MatchOutcome::kListed) {
      state.SkipWithError("the request listed nothing");
    }
  }
  state.counters["lines"] = p->tables.results.RecCount();
}
BENCHMARK(BM_PaletteRequest)->Unit(benchmark::kMillisecond);

void BM_BlenderRequest(benchmark::State& state) {
  auto p = std::make_unique<Program>();
  for (auto _ : state) {
    if (p->match.BlenderMatch(PackColour(200, 30, 40), 30) != MatchOutcome::kListed) {
      state.SkipWithError("the request listed nothing");
    }
  }
  state.counters["lines"] = p->tables.results.RecCount();
}
BENCHMARK(BM_BlenderRequest)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sv
