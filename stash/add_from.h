// What the "Add From Thread Database" window does to the tables: marks on the
// brand's threads of the selection list, kept in its file as they are set,
// and the run that adds every marked thread the stash lacks.
//
// An empty list (no thread of the brand) leaves every handler harmless: there
// is no row to write, so nothing is written.
#ifndef SV_STASH_ADD_FROM_H_
#define SV_STASH_ADD_FROM_H_

#include <functional>
#include <string>

#include "match/program_tables.h"
#include "support/user_port.h"

namespace sv {

class AddFromList {
 public:
  AddFromList(ProgramTables& tables, UserPort& port);

  // Called with the status text each time it changes; the window shows it
  // and repaints at once, also in the middle of a run.
  std::function<void(const std::string&)> on_status;
  // The status text; it keeps its last value between showings.
  const std::string& Status() const { return status_; }

  void FormShow();
  // The double click: the current row's mark flips and is stored at once.
  void ToggleMark();
  void SelectAll();
  void UnselectAll();
  // Adds every marked thread the stash lacks with one spool and a blank
  // location, then clears every mark.
  void AddSelected();
  void Ok() { AddSelected(); }

 private:
  void SetStatus(const std::string& text);

  ProgramTables& tables_;
  UserPort& port_;
  std::string status_ = "Selecting Numbers";
};

}  // namespace sv

#endif  // SV_STASH_ADD_FROM_H_
