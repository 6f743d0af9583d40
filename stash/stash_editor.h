// What the stash editor's buttons and grid events do to the tables: the
// window only wires its controls to these handlers. The editor shows the
// brand's threads of the stash, lets the user sort, delete, add from the
// selection list, print a listing and open a colour chip.
#ifndef SV_STASH_STASH_EDITOR_H_
#define SV_STASH_STASH_EDITOR_H_

#include <cstdint>
#include <functional>
#include <string>

#include "match/program_tables.h"
#include "support/user_port.h"

namespace sv {

// The master table's thread a stash line stands for, as the colour chip
// window shows it. Texts are the full-width field texts.
struct ChipThread {
  std::string company, type, name, color;
  int red = 0, green = 0, blue = 0;
  uint32_t packed = 0;  // red + 256 x green + 65536 x blue
};

class StashEditor {
 public:
  // Column numbers of the grid, in the window's column order.
  enum Column { kCompany = 0, kType, kColor, kQuantity, kName, kLocation };

  StashEditor(ProgramTables& tables, UserPort& port);

  // Shows the colour chip of a thread; set by whoever owns the chip window.
  std::function<void(const ChipThread&)> show_chip;
  // Shows the "Add From Thread Database" window modally.
  std::function<void()> show_add_from;
  // Runs the listing with the printer named in the settings (blank-trimmed;
  // empty keeps the current printer) and returns when it is done.
  std::function<void(const std::string& printer_name)> run_listing;

  void FormShow();
  void TitleClick(int column);
  // The double click: the chip of the current thread, or "No Color Info".
  void DblClick();
  void AddToStash();
  void DeleteThread();
  void Print();
  // OK: the whole stash becomes visible to the colour match again.
  void Ok();

 private:
  ProgramTables& tables_;
  UserPort& port_;
};

}  // namespace sv

#endif  // SV_STASH_STASH_EDITOR_H_
