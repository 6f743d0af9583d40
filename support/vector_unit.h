// Clears the upper halves of the processor's vector registers. Code that
// leaves them in use (Qt's drawing does, and a new thread starts with the
// registers of the thread that made it) makes every later SSE instruction pay
// on many x86 processors: the engine's and the colour science's loops then
// run many times slower. Long loops call this first; elsewhere it does
// nothing.
#ifndef SV_SUPPORT_VECTOR_UNIT_H_
#define SV_SUPPORT_VECTOR_UNIT_H_

namespace sv {

void SettleVectorUnit();

}  // namespace sv

#endif  // SV_SUPPORT_VECTOR_UNIT_H_
