// The "Add From Thread Database" window: the brand's threads of the selection
// list with their marks, and the buttons that mark, unmark and add them.
#ifndef SV_STASH_FM_ADDFROM_H_
#define SV_STASH_FM_ADDFROM_H_

#include <QDialog>

#include "match/program_tables.h"
#include "platform/qt_user_port.h"
#include "stash/add_from.h"

class QLabel;
class QPushButton;

namespace sv {

class GTForm;
class TTzGrid;

class Tfm_addfrom : public QDialog {
 public:
  explicit Tfm_addfrom(ProgramTables& tables, QWidget* parent = nullptr);

  void FormShow();
  void TzGrid1DblClick();
  void BitBtn1Click();  // "Add Selected"
  void BitBtn3Click();  // OK
  void BitBtn4Click();  // "Select All"
  void BitBtn5Click();  // "UnSelect All"

  TTzGrid* TzGrid1;
  QLabel* Label3;
  QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5;

 private:
  // A mark set in the check box is stored at once, as a double click is.
  void StoreCheckedMark();

  ProgramTables& tables_;
  QtUserPort port_;
  AddFromList logic_;
  GTForm* scaler_;
};

}  // namespace sv

#endif  // SV_STASH_FM_ADDFROM_H_
