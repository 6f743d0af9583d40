#include "match/main_form_steps.h"

#include "match/table_locks.h"
#include "support/files.h"

namespace sv {
namespace {

constexpr const char kSettingsUpdate[] = "params.new";

}  // namespace

bool MergeSettingsUpdate(TTzDbf& params) {
  if (!FileExistsName(kSettingsUpdate)) return false;
  params.SetActive(false);
  params.SetDbfFileName(kSettingsUpdate);
  params.SetActive(true);
  params.AppendFrom(kParamsFile);
  // The merged file is complete on disk before the old one goes, so a stop
  // in between leaves the settings in one file or the other.
  params.Flush();
  params.SetActive(false);
  EraseFiles(kParamsFile);
  RenameFileTo(kSettingsUpdate, kParamsFile);
  params.SetDbfFileName(kParamsFile);
  params.SetActive(true);
  return true;
}

int32_t PrepareWorkingTables(ProgramTables& tables) {
  tables.results.SetActive(false);
  tables.matches.SetActive(false);
  EraseFiles("res*.ndx");
  EraseFiles("mat*.ndx");
  tables.results.SetActive(true);
  tables.matches.SetActive(true);

  MergeSettingsUpdate(tables.params);

  ZapLocked(tables.results);
  ZapLocked(tables.matches);
  ZapLocked(tables.picklist);
  return tables.params.GetLongField("perc_limit");
}

}  // namespace sv
