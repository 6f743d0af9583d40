// The grid over a table of 20,000 visible records: the rows read again after
// a resync, and the first paint of a freshly bound grid. Runs on Qt's
// offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "engine/table_component.h"
#include "platform/tz_grid.h"
#include "support/locale.h"

namespace {

using namespace sv;

constexpr int kRecords = 20000;

const std::vector<TTzColumn> kColumns = {
    {"t_company", "Company", 90}, {"t_color", "Color #", 70}, {"t_name", "Color Name", 160},
    {"r_match", "%", 40},         {"r_instash", "Own", 40},
};

// A result table of 20,000 lines, made once.
TTzDbf& Results() {
  static std::unique_ptr<TTzDbf> table = [] {
    svbench::Start();
    auto t = std::make_unique<TTzDbf>("results");
    t->DbfFields = {"t_company, C, 12, 0", "t_color, C, 8, 0", "t_name, C, 20, 0",
                    "r_match, N, 3, 0", "r_instash, L, 1, 0"};
    t->HideDeletedRecs = true;
    t->SetExclusive(true);
    t->SetDbfFileName(svbench::BenchDir() + "/results.svx");
    t->SetActive(true);
    t->DisableControls();
    for (int i = 0; i < kRecords; ++i) {
      t->ClearRecord();
      t->SetCField("t_company", "OSTRA");
      t->SetCField("t_color", std::to_string(1000 + i));
      t->SetCField("t_name", "COLOUR NAME " + std::to_string(i % 977));
      t->SetLongField("r_match", i % 31);
      t->SetLField("r_instash", i % 3 == 0);
      t->Append();
    }
    t->GoTop();
    t->EnableControls();
    return t;
  }();
  return *table;
}

std::unique_ptr<TTzGrid> BoundGrid() {
  auto grid = std::make_unique<TTzGrid>();
  grid->SetColumns(kColumns);
  grid->SetDataSource(&Results());
  grid->resize(800, 600);
  return grid;
}

// A navigator step or a program's Go: the resync marks the rows stale, and
// the grid reads every visible record again.
void BM_GridRowsAfterResync(benchmark::State& state) {
  TTzDbf& table = Results();
  auto grid = BoundGrid();
  grid->SyncNow();
  int32_t record = 1;
  for (auto _ : state) {
    record = record % kRecords + 1;
    table.Go(record);
    grid->SyncNow();
  }
  if (grid->model()->rowCount() != kRecords) state.SkipWithError("rows missing");
}
BENCHMARK(BM_GridRowsAfterResync)->Unit(benchmark::kMillisecond);

// The first paint of a grid whose rows are read: what Qt asks of the copy.
void BM_GridFirstPaint(benchmark::State& state) {
  // The grid of the last pass goes while the clock is stopped.
  std::unique_ptr<TTzGrid> grid;
  for (auto _ : state) {
    state.PauseTiming();
    grid = BoundGrid();
    grid->SyncNow();
    state.ResumeTiming();
    QPixmap shot = grid->grab();
    benchmark::DoNotOptimize(shot);
  }
}
BENCHMARK(BM_GridFirstPaint)->Unit(benchmark::kMillisecond);

// Binding a new grid to the table and painting it: the walk and the paint.
void BM_GridBindAndFirstPaint(benchmark::State& state) {
  std::unique_ptr<TTzGrid> grid;
  for (auto _ : state) {
    state.PauseTiming();
    grid.reset();
    state.ResumeTiming();
    grid = BoundGrid();
    grid->SyncNow();
    QPixmap shot = grid->grab();
    benchmark::DoNotOptimize(shot);
  }
}
BENCHMARK(BM_GridBindAndFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  sv::SetLocaleOverride(sv::LocaleFacts{});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
