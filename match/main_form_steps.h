// What the main window does with the tables when it is first shown: stale
// single-index files go, a shipped settings update is merged, the working
// tables start empty, and the tolerance comes back from the settings.
#ifndef SV_MATCH_MAIN_FORM_STEPS_H_
#define SV_MATCH_MAIN_FORM_STEPS_H_

#include <cstdint>

#include "match/program_tables.h"

namespace sv {

// Runs in the data folder with every table open. Answers perc_limit of the
// settings record, which the window gives its track bar.
int32_t PrepareWorkingTables(ProgramTables& tables);

// Merges "params.new" (any letter case) into "params.svx" when it exists:
// the new file, with the old file's records appended, takes the old name.
// False when there was nothing to merge.
bool MergeSettingsUpdate(TTzDbf& params);

}  // namespace sv

#endif  // SV_MATCH_MAIN_FORM_STEPS_H_
