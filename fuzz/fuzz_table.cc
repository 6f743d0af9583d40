// A table file opened, walked both ways, read field by field, appended to
// and replaced. The first byte of an input sets the switches (record-count
// repair, hidden deleted records, OEM text); the rest is the file.
#include <cstdint>
#include <cstdlib>

#include "engine/dbf_table.h"
#include "engine/engine_state.h"
#include "engine/work_area.h"
#include "fuzz_common.h"

namespace {

using namespace sv;

void ReadFields(WorkArea& a) {
  for (int n = 1; n <= a.field_count; ++n) {
    switch (FieldType(a, n)) {
      case 'C':
      case 'D':
        (void)fv::Text(a, n);
        break;
      case 'N':
      case 'F':
        (void)fv::Number(a, n);
        break;
      case 'L':
        (void)fv::Bool(a, n);
        break;
      default:
        (void)FieldAddress(a, n);
    }
    (void)Field(a, n);
    (void)FieldLen(a, n);
    (void)FieldDec(a, n);
  }
}

void SetFields(WorkArea& a, int serial) {
  for (int n = 1; n <= a.field_count; ++n) {
    switch (FieldType(a, n)) {
      case 'C':
        fv::SetText(a, n, "FUZZ \xe9 " + std::to_string(serial));
        break;
      case 'D':
        fv::SetText(a, n, "02/03/2004");
        break;
      case 'N':
      case 'F':
        fv::SetNumber(a, n, serial * 12.125);
        break;
      case 'L':
        fv::SetBool(a, n, serial % 2 == 0);
        break;
      default:
        break;
    }
  }
}

// A walk longer than the table means the cursor went round in circles.
void Walk(int32_t step) {
  const int32_t bound = RecCount() + 2;
  int32_t steps = 0;
  for (step > 0 ? GoTop() : GoBottom(); !dEOF() && !dBOF(); Skip(step)) {
    if (++steps > bound) std::abort();
    if (WorkArea* a = CurrentArea()) ReadFields(*a);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  const std::string path = svfuzz::WriteFile("in.svx", data + 1, size - 1);
  svfuzz::Reset();
  Switches().fix_rec_count = (data[0] & 1) != 0;
  Switches().hide_deleted = (data[0] & 2) != 0;
  Switches().oem_language = (data[0] & 4) != 0;
  if (Use(path + " EXCLUSIVE") && CurrentArea() != nullptr) {
    WorkArea& a = *CurrentArea();
    Walk(1);
    Walk(-1);
    Go(RecCount());
    Go(RecCount() + 1);
    ClearRecord();
    SetFields(a, 1);
    Append();
    Go(1);
    if (!dEOF()) {
      ReadFields(a);
      SetFields(a, 2);
      Replace();
      DeleteRec();
      RecallRec();
    }
    FlushDbf();
    Walk(1);
  }
  svfuzz::Reset();
  return 0;
}
