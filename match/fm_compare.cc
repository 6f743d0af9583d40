/*
 * Builds the comparison dialog over the results table and leaves the walking of lines to a
 * CompareSteps object. FormShow, Previous and Next each get a ChipPair from it, and SetChips
 * paints that pair into the two chip panels. The field texts bound to the same table show the
 * texts of the current line. The form scaler runs FormShow inside the guard each time the dialog
 * shows, and OK calls steps_.Ok before the dialog closes.
 */
#include "match/fm_compare.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "engine/table_component.h"
#include "match/chip_panel.h"
#include "match/form_parts.h"
#include "platform/gt_form.h"
#include "platform/qt_guard.h"
#include "platform/tz_text.h"

namespace sv {
// The field texts and steps_ are both given `results`, so the texts shown and the chips that
// steps_ returns come from the same table.
Tfm_compare::Tfm_compare(TTzDbf& results, QWidget* parent) : QDialog(parent), steps_(results) {
  setObjectName("fm_compare");
  setWindowTitle("Visual 'Color Chip' Comparison");
  PaintWhite(this);
  resize(433, 451);

  Label1 = MakeLabel(this, "Label1", "Incoming Color", {8, 8, 200, 18});
  Label2 = MakeLabel(this, "Label2", "Match Result", {225, 8, 200, 18});
  TzText2 = MakeFieldText(this, "TzText2", results, "t_company", {8, 28, 110, 18});
  TzText3 = MakeFieldText(this, "TzText3", results, "t_color", {120, 28, 88, 18});
  TzText4 = MakeFieldText(this, "TzText4", results, "r_company", {225, 28, 110, 18});
  TzText5 = MakeFieldText(this, "TzText5", results, "r_color", {337, 28, 88, 18});
  Panel2 = new ChipPanel(QString(), this);
  Panel2->setObjectName("Panel2");
  Panel2->setGeometry(8, 50, 200, 233);
  Panel3 = new ChipPanel(QString(), this);
  Panel3->setObjectName("Panel3");
  Panel3->setGeometry(225, 50, 200, 233);
  Label4 = MakeLabel(this, "Label4", "Match Tolerance = ", {120, 290, 130, 18});
  TzText1 = MakeFieldText(this, "TzText1", results, "r_match", {250, 290, 50, 18});
  // Only the tolerance text turns red, by setting its own palette's WindowText colour; the other
  // texts keep the default colour.
  QPalette red = TzText1->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  TzText1->setPalette(red);

  BitBtn2 = MakeButton(this, "BitBtn2", "Previous Match Pair", {8, 314, 200, 28});
  BitBtn3 = MakeButton(this, "BitBtn3", "Next Match Pair", {225, 314, 200, 28});

  GroupBox1 = new QGroupBox("Color Visual Accuracy Disclaimer", this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(8, 346, 417, 66);
  auto* disclaimer = new QLabel(
      "These 'color chip' samples are meant only to give a basic idea of color comparison - "
      "they may not be 100% accurate visually due to monitor differences and settings",
      GroupBox1);
  disclaimer->setObjectName("Label3");
  disclaimer->setWordWrap(true);
  disclaimer->setGeometry(8, 18, 401, 46);

  BitBtn1 = MakeButton(this, "BitBtn1", "OK", {171, 418, 91, 28});
  BitBtn1->setDefault(true);

  OnClick(BitBtn1, [this] { BitBtn1Click(); });
  OnClick(BitBtn2, [this] { BitBtn2Click(); });
  OnClick(BitBtn3, [this] { BitBtn3Click(); });
  // Centres the dialog on the screen and shows no border icons; FormShow runs inside Guarded, so
  // an engine error on showing appears in a box.
  scaler_ = new GTForm(this, [this] { Guarded([this] { FormShow(); }); }, GTForm::kScreenCenter,
                       GTForm::kNoBorderIcons);
}

// The source colour always goes to the left panel and the match to the right, matching the
// captions above them.
void Tfm_compare::SetChips(ChipPair chips) {
  Panel2->SetColour(chips.source);
  Panel3->SetColour(chips.match);
}

void Tfm_compare::FormShow() { SetChips(steps_.FormShow()); }
void Tfm_compare::BitBtn2Click() { SetChips(steps_.Previous()); }
void Tfm_compare::BitBtn3Click() { SetChips(steps_.Next()); }

// Ok runs before accept, so whatever CompareSteps does on OK happens while the dialog is still
// open.
void Tfm_compare::BitBtn1Click() {
  steps_.Ok();
  accept();
}

}  // namespace sv
