/*
 * Runs vzeroupper only on x86 processors that report AVX support; elsewhere SettleVectorUnit does
 * nothing.
 */
#include "support/vector_unit.h"

namespace sv {

#if defined(__x86_64__) || defined(__i386__)
namespace {
__attribute__((target("avx"))) void ZeroUpper() { __builtin_ia32_vzeroupper(); }
}  // namespace

void SettleVectorUnit() {
  if (__builtin_cpu_supports("avx")) ZeroUpper();
}
#else
void SettleVectorUnit() {}
#endif

}  // namespace sv
