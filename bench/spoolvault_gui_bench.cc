// SpoolVault's windows on Qt's offscreen platform.
//
// - Start: from process start to the main window shown with its start-up
//   table work done and first painted (counter shown_ms; the iteration time
//   runs on to the process's end), side by side with an empty Qt main window.
//   Target: no more than 50 ms above the empty window.
// - One request, from the "Perform Color Match" click to the result grid
//   refreshed, tolerance 30: Madeira 1000, and a colour as the colour dialog
//   hands it over. Target: 15 ms or less.
// - Peak memory of the process after ten requests (counter peak_MB, from
//   VmHWM). Target: 60 MB or less.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <time.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "engine/engine_state.h"
#include "engine/work_area.h"
#include "match/colour.h"
#include "match/data_folder.h"
#include "match/fm_main.h"
#include "match/program_start.h"
#include "platform/tz_edit.h"
#include "platform/tz_grid.h"

extern char** environ;

namespace sv {
namespace {

std::string ScratchFolder(const std::string& name) {
  const std::string folder = svbench::BenchDir() + "/" + name;
  std::filesystem::remove_all(folder);
  return folder;
}

double MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs a program to its end; false when it failed. With --quit-when-shown
// the program prints when its window was first painted ("shown NS", on the
// monotonic clock): *shown_ms is then the time from the spawn to that moment.
bool RunProgram(std::vector<std::string> args, double* shown_ms = nullptr) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const double start = MonotonicMs();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  const size_t at = text.find("shown ");
  if (shown_ms != nullptr) {
    if (at == std::string::npos) return false;
    *shown_ms = std::stod(text.substr(at + 6)) / 1e6 - start;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Processor time the finished child processes used, in milliseconds: on a
// shared machine it is steadier than the time on the clock.
double ChildrenCpuMs() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The iteration's time is the whole run, to the process's end; shown_ms is
// the start proper: from the spawn to the window's first paint. Both are also
// given as medians of the single runs (run_median_ms, shown_median_ms), which
// a busy machine's stray slow run does not move.
void StartRepeatedly(benchmark::State& state, const std::vector<std::string>& command) {
  const double before = ChildrenCpuMs();
  std::vector<double> shown_times, run_times;
  for (auto _ : state) {
    double shown = 0;
    const double start = MonotonicMs();
    if (!RunProgram(command, &shown)) state.SkipWithError("the program failed");
    run_times.push_back(MonotonicMs() - start);
    shown_times.push_back(shown);
  }
  const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["child_cpu_ms"] = (ChildrenCpuMs() - before) / n;
  double shown_total = 0;
  for (double t : shown_times) shown_total += t;
  state.counters["shown_ms"] = shown_total / n;
  state.counters["shown_median_ms"] = Median(shown_times);
  state.counters["run_median_ms"] = Median(run_times);
}

void BM_StartEmptyQtWindow(benchmark::State& state) { StartRepeatedly(state, {SV_EMPTY_WINDOW}); }
BENCHMARK(BM_StartEmptyQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartSpoolVault(benchmark::State& state) {
  // The data folder is seeded once; every start after that is a normal one.
  const std::string data = ScratchFolder("start");
  RunProgram({SV_SPOOLVAULT, "--data", data, "--quit-when-shown"});
  StartRepeatedly(state, {SV_SPOOLVAULT, "--data", data, "--quit-when-shown"});
}
BENCHMARK(BM_StartSpoolVault)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's windows on a data folder of their own.
struct Program {
  Program() {
    CloseAllAreas();
    folder = ScratchFolder("windows");
    PrepareDataFolder(folder, SV_SHIPPED_DATA_DIR);
    std::filesystem::current_path(folder);
    windows = std::make_unique<ProgramWindows>();
    windows->fm_main->show();
    windows->fm_main->TrackBar1->setValue(30);
  }
  Tfm_main& main() { return *windows->fm_main; }
  void PaletteRequest() {
    main().ComboBox1->setCurrentIndex(main().ComboBox1->findText("Madeira"));
    main().TzMaskEdit1->setText("1000");
    main().calcbutn->click();
  }
  void BlenderRequest() {
    main().Match().BlenderMatch(PackColour(200, 30, 40), main().TrackBar1->value());
    main().TzGrid1->SyncNow();
  }
  std::string folder;
  std::unique_ptr<ProgramWindows> windows;
};

double PeakMegabytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

void BM_PeakMemoryAfterTenRequests(benchmark::State& state) {
  for (auto _ : state) {
    Program p;
    for (int i = 0; i < 5; ++i) {
      p.PaletteRequest();
      p.BlenderRequest();
    }
    benchmark::DoNotOptimize(p.main().TzGrid1->RefreshCount());
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_PeakMemoryAfterTenRequests)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WindowPaletteRequest(benchmark::State& state) {
  Program p;
  for (auto _ : state) p.PaletteRequest();
  state.counters["rows"] = p.main().TzGrid1->model()->rowCount();
}
BENCHMARK(BM_WindowPaletteRequest)->Unit(benchmark::kMillisecond);

void BM_WindowBlenderRequest(benchmark::State& state) {
  Program p;
  for (auto _ : state) p.BlenderRequest();
  state.counters["rows"] = p.main().TzGrid1->model()->rowCount();
}
BENCHMARK(BM_WindowBlenderRequest)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sv

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  sv::EngineStartup();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
