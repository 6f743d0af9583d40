// The program brackets every change with the engine's lock, asked for again
// until granted. The tables are open for exclusive use, so the first request
// is expected to be granted.
#ifndef SV_MATCH_TABLE_LOCKS_H_
#define SV_MATCH_TABLE_LOCKS_H_

#include "engine/table_component.h"

namespace sv {

inline void ZapLocked(TTzODbf& t) {
  while (!t.FLock()) {
  }
  t.Zap();
  t.UnLock();
}

inline void AppendLocked(TTzODbf& t) {
  while (!t.ALock()) {
  }
  t.Append();
  t.UnLock();
}

inline void ReplaceLocked(TTzODbf& t) {
  while (!t.RLock()) {
  }
  t.Replace();
  t.UnLock();
}

// For a field that is part of no key: the index needs no update.
inline void ReplaceNoUpdateLocked(TTzODbf& t) {
  while (!t.RLock()) {
  }
  t.ReplaceNoUpdate();
  t.UnLock();
}

inline void DeleteLocked(TTzODbf& t) {
  while (!t.RLock()) {
  }
  t.DeleteRec();
  t.UnLock();
}

// Writes the current record as ReplaceLocked does: pending edits of the
// views reach the file. Nothing happens at the end of the table (an empty
// one included), where there is no record to write.
inline void StoreCurrentRecord(TTzODbf& t) {
  if (t.dEOF()) return;
  ReplaceLocked(t);
}

}  // namespace sv

#endif  // SV_MATCH_TABLE_LOCKS_H_
