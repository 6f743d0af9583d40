// What the engine holds for the whole process, in one place: the work areas,
// the switches, the reporter, the module hooks, the date form and test clock,
// and the registry of table components. The modules reach their part through
// Engine(); tests and benchmarks put it back with ResetEngine().
//
// The locale facts stay with support/locale (below the engine); EngineStartup
// reads them into the date form and the number routines.
#ifndef SV_ENGINE_ENGINE_STATE_H_
#define SV_ENGINE_ENGINE_STATE_H_

#include <memory>
#include <optional>
#include <vector>

#include "engine/dates.h"
#include "engine/error.h"
#include "engine/hooks.h"
#include "engine/work_area.h"

namespace sv {

class TTzODbf;

struct EngineSwitches {
  // Record-count repair at open: the count follows the file size.
  bool fix_rec_count = false;
  // Records marked deleted are invisible to movement.
  bool hide_deleted = false;
  // Table language: true for OEM text in the file (translated on read and
  // write), false for ANSI.
  bool oem_language = false;
  // Replace maintains the index keys; ReplaceNoUpdate turns it off for a call.
  bool index_maintenance = true;
  // Expression language: default decimals and memo pool size.
  int default_decimals = 2;
  int memo_pool_size = 256;
};

struct EngineState {
  EngineState();
  ~EngineState();
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  // Set by EngineStartup; the commands that need the modules' hooks halt
  // without it rather than quietly work without filters and keys.
  bool started = false;
  std::unique_ptr<WorkArea> areas[kAppendFromArea + 1];
  int current = 1;
  EngineSwitches switches;
  ReporterState reporter;
  ExpressionHooks expression_hooks;
  IndexHooks index_hooks;
  // Set while the table component's Evaluate runs: a table at end of file
  // then reads blank.
  bool blank_at_eof = false;
  DateForm date_form;
  std::optional<Ymd> today_override;
  // Every live table component, in construction order.
  std::vector<TTzODbf*> components;
};

EngineState& Engine();
EngineSwitches& Switches();

// Reads the locale facts (decimal and thousands separators, short date
// format), chooses the date form, and installs the expression and index
// modules' operation hooks. Safe to call more than once; each call reads the
// locale facts again.
void EngineStartup();

// Puts the engine back as a fresh start leaves it: every area closed, area 1
// current, default switches, the reporter's modes and last error cleared, no
// test clock, node memory released; then starts it again. The installed
// handler and hooks of the reporter stay with whoever installed them, and
// live table components stay registered.
void ResetEngine();

// Halts with a plain message when EngineStartup has not run.
void RequireStarted(const char* command);

}  // namespace sv

#endif  // SV_ENGINE_ENGINE_STATE_H_
