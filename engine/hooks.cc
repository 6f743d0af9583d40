/*
 * Hands out the engine's expression and index hook tables, halting any caller before engine start,
 * and fills both tables at startup.
 */
#include "engine/hooks.h"

#include "engine/engine_state.h"
#include "engine/expression.h"
#include "engine/index.h"

namespace sv {

ExpressionHooks& ExprHooks() {
  RequireStarted("expression");
  return Engine().expression_hooks;
}

IndexHooks& IdxHooks() {
  RequireStarted("index");
  return Engine().index_hooks;
}

void InstallModuleHooks() {
  InstallExpressionHooks();
  InstallIndexHooks();
}

}  // namespace sv
