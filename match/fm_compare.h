// The comparison window: the source colour and the match of the current
// result line as two large chips, with buttons that walk the lines.
#ifndef SV_MATCH_FM_COMPARE_H_
#define SV_MATCH_FM_COMPARE_H_

#include <QDialog>

#include "match/result_browsing.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace sv {

class ChipPanel;
class GTForm;
class TTzDbf;
class TTzText;

class Tfm_compare : public QDialog {
  Q_OBJECT

 public:
  explicit Tfm_compare(TTzDbf& results, QWidget* parent = nullptr);

  void FormShow();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();

  QLabel* Label1;
  QLabel* Label2;
  TTzText* TzText2;
  TTzText* TzText3;
  TTzText* TzText4;
  TTzText* TzText5;
  QLabel* Label4;
  TTzText* TzText1;
  ChipPanel* Panel2;
  ChipPanel* Panel3;
  QPushButton* BitBtn2;
  QPushButton* BitBtn3;
  QGroupBox* GroupBox1;
  QPushButton* BitBtn1;

 private:
  void SetChips(ChipPair chips);
  CompareSteps steps_;
  GTForm* scaler_;
};

}  // namespace sv

#endif  // SV_MATCH_FM_COMPARE_H_
