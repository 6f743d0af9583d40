// An expression compiled against a table with every field type, evaluated on
// several records, and set as a filter over the table. The input is the
// expression's text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/expression.h"
#include "engine/work_area.h"
#include "fuzz_common.h"

using namespace sv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The table is only read: it stays open from one input to the next.
  static const bool opened = [] {
    svfuzz::Reset();
    Switches().hide_deleted = true;
    Switches().oem_language = true;
    return Use(svfuzz::FixedTable() + " EXCLUSIVE");
  }();
  if (!opened) std::abort();
  Select(1);
  ClearLastError();
  try {
    if (CompiledExpr* e = AssignExpr(text)) {
      for (int32_t n : {1, 2, 5, 40}) {
        Go(n);
        (void)SEvaluate(e);
        (void)EvaluateExpr(e);
      }
      GoPastEnd(*CurrentArea());
      (void)SEvaluate(e);
      ReleaseExpr(e);
    }
    ClearLastError();
    Set_Filter_To(text);
    const int32_t bound = RecCount() + 2;
    int32_t steps = 0;
    for (GoTop(); !dEOF(); Skip(1)) {
      if (++steps > bound) std::abort();
    }
    for (GoBottom(); !dEOF() && !dBOF(); Skip(-1)) {
      if (++steps > 2 * bound) std::abort();
    }
  } catch (const ETableError&) {
  }
  Set_Filter_To("");
  ClearLastError();
  return 0;
}
