// An index file opened with a valid table: every tag walked both ways and
// searched, then kept up by an append and a replace, and checked. The input
// is the index file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/index.h"
#include "engine/index_check.h"
#include "engine/work_area.h"
#include "fuzz_common.h"

namespace {

using namespace sv;

// A walk longer than the table means the tree led the cursor round.
void Walk(int32_t step) {
  const int32_t bound = 4 * RecCount() + 10;
  int32_t steps = 0;
  for (step > 0 ? GoTop() : GoBottom(); !dEOF() && !dBOF() && LastErrorCode() == 0; Skip(step)) {
    if (++steps > bound) std::abort();
  }
  ClearLastError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  svfuzz::Reset();
  Switches().hide_deleted = true;
  Switches().oem_language = true;
  const std::string table = svfuzz::FixedTable();
  svfuzz::WriteFile("t.MDX", data, size);
  try {
    if (Use(table + " EXCLUSIVE") && SetIndexTo("") && CurrentArea()->index != nullptr) {
      WorkArea& a = *CurrentArea();
      const int tags = static_cast<int>(a.index->tags.size());
      for (int order = 1; order <= tags && a.index != nullptr; ++order) {
        SetOrderTo(order);
        Walk(1);
        Walk(-1);
        for (const char* key : {"MADEIRA", "DMC         1037", "100", "-7", "03/12/2001", " "}) {
          Find(key);
          ClearLastError();
        }
      }
      ClearRecord();
      fv::SetText(a, 1, "OSTRA");
      fv::SetText(a, 2, "1001");
      fv::SetInt(a, 3, 77);
      Append();
      ClearLastError();
      Go(3);
      if (!dEOF()) {
        fv::SetText(a, 2, "2002");
        fv::SetInt(a, 3, 1);
        Replace();
      }
      ClearLastError();
      FlushDbf();
      std::vector<std::string> problems;
      CheckIndexStructure(a, &problems);
    }
  } catch (const ETableError&) {
  }
  svfuzz::Reset();
  return 0;
}
