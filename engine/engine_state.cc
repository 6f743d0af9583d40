#include "engine/engine_state.h"

#include <cstdio>
#include <cstdlib>

#include "engine/mdx_file.h"
#include "support/locale.h"

namespace sv {

EngineState::EngineState() = default;

// Areas still open at exit are closed while the rest of the state lives.
EngineState::~EngineState() {
  for (auto& area : areas) area.reset();
}

EngineState& Engine() {
  static EngineState state;
  return state;
}

EngineSwitches& Switches() { return Engine().switches; }

void EngineStartup() {
  LocaleFacts facts = CurrentLocaleFacts();
  SetDecimalSeparator(facts.decimal_separator);
  SetThousandsSeparator(facts.thousands_separator);
  DateForm form = DateFormFromPattern(facts.short_date_format, facts.date_separator);
  SetDateForm(form);
  std::string pattern = PatternOfForm(form);
  SetShortDateFormat(pattern, pattern[pattern.find_first_not_of("dMy")]);
  Engine().started = true;
  InstallModuleHooks();
}

void ResetEngine() {
  CloseAllAreas();
  EngineState& e = Engine();
  e.current = 1;
  e.switches = EngineSwitches{};
  // The reporter starts afresh; only the handler and the hooks the program
  // installed stay.
  ReporterState fresh;
  fresh.handler = std::move(e.reporter.handler);
  fresh.halt_hook = std::move(e.reporter.halt_hook);
  fresh.warning_hook = std::move(e.reporter.warning_hook);
  e.reporter = std::move(fresh);
  e.blank_at_eof = false;
  e.today_override.reset();
  ReleaseNodeMemory();
  EngineStartup();
}

void RequireStarted(const char* command) {
  if (Engine().started) return;
  std::fprintf(stderr, "The table engine was used before EngineStartup() [%s]\n", command);
  std::abort();
}

}  // namespace sv
