// What the benchmarks share: a scratch folder and a clean engine state with
// the program's table settings.
#ifndef SV_BENCH_BENCH_SUPPORT_H_
#define SV_BENCH_BENCH_SUPPORT_H_

#include <stdlib.h>

#include <string>

#include "engine/engine_state.h"

namespace svbench {

// One scratch folder per benchmark program.
inline const std::string& BenchDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/svbench.XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made == nullptr) abort();
    return std::string(made);
  }();
  return dir;
}

// Resets the engine, with OEM tables and deleted records hidden, as the
// program's tables are.
inline void Start() {
  sv::ResetEngine();
  sv::Switches().oem_language = true;
  sv::Switches().hide_deleted = true;
}

}  // namespace svbench

#endif  // SV_BENCH_BENCH_SUPPORT_H_
