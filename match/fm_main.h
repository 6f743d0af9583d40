// The main window: it owns every table for the life of the program, names a
// match request in its upper half, and shows the result lines with their
// colour chips in its lower half.
#ifndef SV_MATCH_FM_MAIN_H_
#define SV_MATCH_FM_MAIN_H_

#include <QWidget>
#include <functional>
#include <memory>

#include "match/colour_match.h"
#include "match/program_tables.h"
#include "platform/qt_user_port.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace sv {

class ChipPanel;
class GTForm;
class TTzGrid;
class TTzMaskEdit;
class TTzNavigator;
class TTzText;
class Tfm_compare;

class Tfm_main : public QWidget, private MatchView {
  Q_OBJECT

 public:
  // Opens every table in the current folder.
  explicit Tfm_main(QWidget* parent = nullptr);
  // On the program's tables, already opened (the start opens them while the
  // splash window is drawn).
  explicit Tfm_main(std::unique_ptr<ProgramTables> opened, QWidget* parent = nullptr);
  ~Tfm_main() override;

  ProgramTables& Tables() { return *tables_; }
  ColourMatch& Match() { return *match_; }
  // The window double-clicking a result line opens.
  void SetCompareWindow(Tfm_compare* window) { compare_ = window; }
  // What "Thread Inventory" opens (the stash editor).
  std::function<void()> OnThreadInventory;
  // True once FormShow has run.

  void FormShow();
  void ComboBox1Change();
  void TrackBar1Change();
  void calcbutnClick();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  void TzNavigator1Click();
  void TzGrid1DblClick();

  // Upper half.
  QGroupBox* GroupBox1;
  QLabel* Label1;
  QComboBox* ComboBox1;
  QLabel* TzMaskEdit1Caption;
  TTzMaskEdit* TzMaskEdit1;
  QLabel* Label11;
  QLabel* Label16;
  QLabel* Label9;
  QLabel* Label14;
  QSlider* TrackBar1;
  QLabel* Label15;
  QPushButton* calcbutn;
  QPushButton* BitBtn1;
  QPushButton* BitBtn3;
  QPushButton* BitBtn2;
  QPushButton* BitBtn4;
  QLabel* Image1;
  // Lower half.
  QGroupBox* GroupBox2;
  QLabel* Label13;
  TTzNavigator* TzNavigator1;
  TTzText* TzText1;
  TTzText* TzText2;
  TTzText* TzText3;
  TTzText* TzText4;
  TTzText* TzText5;
  TTzText* TzText6;
  QLabel* Label12;
  ChipPanel* source_panel;
  ChipPanel* match_panel;
  TTzGrid* TzGrid1;

 private:
  void BuildUpperHalf();
  void BuildLowerHalf();
  void ClearNumberBox() override;
  void FocusNumberBox() override;
  void ClearPaletteText() override;
  void RedrawResultGrid() override;
  void SetChips(int32_t source, int32_t match) override;

  std::unique_ptr<ProgramTables> tables_;
  QtUserPort port_;
  std::unique_ptr<ColourMatch> match_;
  Tfm_compare* compare_ = nullptr;
  GTForm* scaler_;
  bool prepared_ = false;
};

}  // namespace sv

#endif  // SV_MATCH_FM_MAIN_H_
