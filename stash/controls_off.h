// Keeps a table's views from repainting for the life of a scope, whatever way
// the scope ends, and refreshes them once at its end.
#ifndef SV_STASH_CONTROLS_OFF_H_
#define SV_STASH_CONTROLS_OFF_H_

#include "engine/data_source.h"

namespace sv {

class ControlsOff {
 public:
  explicit ControlsOff(TTzDataSource& source) : source_(source) { source_.DisableControls(); }
  ~ControlsOff() { source_.EnableControls(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

 private:
  TTzDataSource& source_;
};

}  // namespace sv

#endif  // SV_STASH_CONTROLS_OFF_H_
