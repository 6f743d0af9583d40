/*
 * Shows one colour chip in one of two ways. On a plain show, FormShow takes the colour of the
 * master table's current record through ChipOfMasterThread, and OK calls ScompOk. ShowThreadChip
 * stores a Given only for the length of a modal exec. While it is set, FormShow paints that colour
 * and fills the two texts directly, and OK skips ScompOk. given_ is cleared afterwards, so the
 * next plain show uses the table again.
 */
#include "match/fm_scomp.h"

#include <QLabel>
#include <QPushButton>

#include "engine/table_component.h"
#include "match/chip_panel.h"
#include "match/form_parts.h"
#include "match/result_browsing.h"
#include "platform/gt_form.h"
#include "platform/qt_guard.h"
#include "platform/tz_text.h"

namespace sv {

Tfm_scomp::Tfm_scomp(TTzDbf& manthread, QWidget* parent) : QDialog(parent), manthread_(manthread) {
  setObjectName("fm_scomp");
  setWindowTitle("Color Chip");
  PaintWhite(this);
  resize(372, 159);

  TzText1 = MakeFieldText(this, "TzText1", manthread, "t_company", {8, 6, 110, 18});
  TzText2 = MakeFieldText(this, "TzText2", manthread, "t_color", {120, 6, 70, 18});
  Panel2 = new ChipPanel(QString(), this);
  Panel2->setObjectName("Panel2");
  Panel2->setGeometry(8, 28, 171, 123);
  Label1 = new QLabel(
      "This 'color chip' sample is meant only to give a basic idea of color comparison - it may "
      "not be 100% accurate visually due to monitor differences and settings",
      this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label1->setGeometry(188, 28, 176, 88);
  BitBtn1 = MakeButton(this, "BitBtn1", "OK", {236, 122, 91, 28});
  BitBtn1->setDefault(true);
  OnClick(BitBtn1, [this] { BitBtn1Click(); });
  scaler_ = new GTForm(this, [this] { Guarded([this] { FormShow(); }); }, GTForm::kScreenCenter,
                       GTForm::kNoBorderIcons);
}

void Tfm_scomp::FormShow() {
  if (given_) {
    Panel2->SetColour(given_->packed);
    // The bound field texts are overwritten by hand here, so they show the given thread rather
    // than the master table's current record.
    TzText1->setText(FromAnsi(given_->company));
    TzText2->setText(FromAnsi(given_->color));
    return;
  }
  Panel2->SetColour(ChipOfMasterThread(manthread_));
}

void Tfm_scomp::BitBtn1Click() {
  // ScompOk runs only for a chip taken from the table; a given chip closes without it.
  if (!given_) ScompOk(manthread_);
  accept();
}

int Tfm_scomp::ShowThreadChip(int32_t packed, const std::string& company,
                              const std::string& color) {
  // The colour is cut to its low 24 bits, for example 0x01ABCDEF becomes 0xABCDEF; given_ must be
  // set before exec, because FormShow reads it when the dialog shows.
  given_ = Given{packed & 0xFFFFFF, company, color};
  const int result = exec();
  given_.reset();
  return result;
}

}  // namespace sv
