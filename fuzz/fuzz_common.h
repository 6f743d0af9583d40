// Shared by the fuzz targets: the engine started once with fixed locale facts
// and an error handler that only records (so that no error ends a run), a
// private folder for the files of one input, and the table the index and
// expression targets work on.
#ifndef SV_FUZZ_FUZZ_COMMON_H_
#define SV_FUZZ_FUZZ_COMMON_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svfuzz {

// Starts the engine on first use; answers the folder for this process.
const std::string& Folder();
// Writes bytes to a file in the folder; answers its path.
std::string WriteFile(const std::string& name, const uint8_t* data, size_t size);
// The fixed table "t.svx" in the folder (every field type, deleted records,
// OEM text), written afresh for every input so that no input sees another's
// changes. Answers its path.
std::string FixedTable();
// The tags the index seeds are built with.
struct TagText {
  const char* name;
  const char* expression;
  const char* condition;
  bool descending;
  bool unique;
};
const std::vector<TagText>& FixedTags();
// Resets the engine (every area closed, default switches), ready for the next input.
void Reset();

}  // namespace svfuzz

#endif  // SV_FUZZ_FUZZ_COMMON_H_
