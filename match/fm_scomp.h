// The single-chip window: the colour of one thread of the master table.
// The stash editor positions the master table on the thread and shows it, or
// hands it a colour and texts directly.
#ifndef SV_MATCH_FM_SCOMP_H_
#define SV_MATCH_FM_SCOMP_H_

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace sv {

class ChipPanel;
class GTForm;
class TTzDbf;
class TTzText;

class Tfm_scomp : public QDialog {
  Q_OBJECT

 public:
  explicit Tfm_scomp(TTzDbf& manthread, QWidget* parent = nullptr);

  void FormShow();
  void BitBtn1Click();

  // Shows the chip of a packed colour with a company and colour number
  // (Windows-1252) instead of the master table's current thread, modally.
  int ShowThreadChip(int32_t packed, const std::string& company, const std::string& color);

  TTzText* TzText1;
  TTzText* TzText2;
  ChipPanel* Panel2;
  QLabel* Label1;
  QPushButton* BitBtn1;

 private:
  struct Given {
    int32_t packed;
    std::string company, color;
  };
  TTzDbf& manthread_;
  std::optional<Given> given_;
  GTForm* scaler_;
};

}  // namespace sv

#endif  // SV_MATCH_FM_SCOMP_H_
