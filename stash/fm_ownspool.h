// The stash editor window "Edit Stash Contents": the brand's threads of the
// stash in a grid and a detail area, with buttons to add from the selection
// list, delete, print and close.
#ifndef SV_STASH_FM_OWNSPOOL_H_
#define SV_STASH_FM_OWNSPOOL_H_

#include <QDialog>
#include <functional>
#include <memory>

#include "match/program_tables.h"
#include "platform/qt_user_port.h"
#include "stash/stash_editor.h"
#include "stash/stash_report.h"

class QGroupBox;
class QPushButton;

namespace sv {

class GTForm;
class TTzEdit;
class TTzGrid;
class TTzNavigator;
class TTzText;
class Tfm_addfrom;

class Tfm_ownspool : public QDialog {
 public:
  // `add_from` is the program's "Add From Thread Database" window; without
  // one the editor makes its own.
  explicit Tfm_ownspool(ProgramTables& tables, Tfm_addfrom* add_from = nullptr,
                        QWidget* parent = nullptr);
  ~Tfm_ownspool() override;

  // Shows the colour chip window for a thread of the master table (which is
  // on that thread); set by the owner of the chip window.
  std::function<void(const ChipThread&)> ShowChip;

  void FormShow();
  void TzGrid1TitleClick(int column);
  void TzGrid1DblClick();
  void BitBtn1Click();  // "Add to Stash"
  void BitBtn2Click();  // "Delete Thread"
  void BitBtn3Click();  // "Print"
  void BitBtn4Click();  // OK

  // Every way of closing stores the current record and lifts the filter, as
  // OK does: the window has no close box, and Escape must not skip that.
  void reject() override;

  QGroupBox* GroupBox1;
  TTzText *TzText1, *TzText2, *TzText3;
  TTzEdit *TzEdit2, *TzEdit4, *TzEdit5;
  TTzGrid* TzGrid1;
  TTzNavigator* TzNavigator1;
  QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
  StashReport Report;

 private:
  // Typed text in the edit boxes reaches the record before a handler runs.
  void TakeTypedText();
  void Close();

  ProgramTables& tables_;
  QtUserPort port_;
  StashEditor logic_;
  // A window of its own, not a child of the editor, as the program's other
  // windows are.
  std::unique_ptr<Tfm_addfrom> own_add_from_;
  Tfm_addfrom* add_from_;
  GTForm* scaler_;
};

}  // namespace sv

#endif  // SV_STASH_FM_OWNSPOOL_H_
