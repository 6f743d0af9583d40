/*
 * Builds the main window on opened ProgramTables and a ColourMatch that is given the tables, a
 * QtUserPort and the window itself as its MatchView. Through that view ColourMatch clears or
 * focuses the number box, clears the palette choice, redraws the grid and sets the chips. The
 * upper half gathers a request (palette, colour number, tolerance slider) and its buttons pass it
 * to ColourMatch, then resync the grid. The lower half binds a navigator, field texts and a grid
 * to the results table. The working tables are prepared on the first show only, and teardown
 * removes the widgets, then match_, then the tables.
 */
#include "match/fm_main.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "match/artwork.h"
#include "match/chip_panel.h"
#include "match/colour.h"
#include "match/edition.h"
#include "match/fm_compare.h"
#include "match/form_parts.h"
#include "match/main_form_steps.h"
#include "match/palette_list.h"
#include "match/result_browsing.h"
#include "platform/gt_form.h"
#include "platform/qt_guard.h"
#include "platform/shell_open.h"
#include "platform/colour_dialog.h"
#include "platform/tz_edit.h"
#include "platform/tz_grid.h"
#include "platform/tz_navigator.h"
#include "platform/tz_text.h"
#include "support/numbers.h"

namespace sv {
namespace {


// Opens every table before the delegating constructor receives them, so both constructors work on
// opened tables.
std::unique_ptr<ProgramTables> OpenedTables() {
  auto tables = std::make_unique<ProgramTables>();
  tables->OpenAll();
  return tables;
}

}  // namespace

Tfm_main::Tfm_main(QWidget* parent) : Tfm_main(OpenedTables(), parent) {}

Tfm_main::Tfm_main(std::unique_ptr<ProgramTables> opened, QWidget* parent)
    : QWidget(parent), tables_(std::move(opened)) {
  setObjectName("fm_main");
  setWindowTitle(edition::kMainCaption);
  resize(951, 504);
  // port_ is declared after tables_ and before match_, so both already exist when passed here; the
  // cast hands over the window's private MatchView base.
  match_ = std::make_unique<ColourMatch>(*tables_, port_, static_cast<MatchView&>(*this));
  BuildUpperHalf();
  BuildLowerHalf();
  // No placement arguments are given here, unlike the dialogs, which ask for screen-centred
  // placement and no border icons.
  scaler_ = new GTForm(this, [this] { Guarded([this] { FormShow(); }); });
}

Tfm_main::~Tfm_main() {
  // The views go before the tables they show.
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  // match_ was built on *tables_, so it must go before tables_ is released.
  match_.reset();
  tables_.reset();
}

void Tfm_main::BuildUpperHalf() {
  GroupBox1 = new QGroupBox("Color Match Data", this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(8, 6, 935, 196);
  QWidget* g = GroupBox1;

  Label1 = MakeLabel(g, "Label1", "Color Palette", {16, 24, 180, 18});
  ComboBox1 = new QComboBox(g);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setGeometry(16, 44, 180, 26);
  ComboBox1->setEditable(false);
  ComboBox1->setMaxVisibleItems(20);
  for (std::string_view entry : kPaletteList) ComboBox1->addItem(FromAnsi(std::string(entry)));
  // Index -1 leaves the box blank, so no palette is chosen until the user picks one.
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setToolTip("Select which thread palette to match FROM");
  // activated is emitted only when the user picks an entry, so the setCurrentIndex call above does
  // not move the focus.
  connect(ComboBox1, &QComboBox::activated, this, [this] { Guarded([this] { ComboBox1Change(); }); });

  TzMaskEdit1Caption = MakeLabel(g, "TzMaskEdit1Caption", "Color Number", {212, 24, 130, 18});
  TzMaskEdit1 = new TTzMaskEdit(g);
  TzMaskEdit1->setObjectName("TzMaskEdit1");
  TzMaskEdit1->setGeometry(212, 44, 130, 26);
  TzMaskEdit1->SetCharCase(ecUpperCase);
  TzMaskEdit1->setToolTip("Enter the color number to match FROM");

  Label11 = MakeLabel(g, "Label11", "Match Limit =", {372, 24, 96, 18});
  Label16 = MakeLabel(g, "Label16", "", {468, 24, 28, 18});
  Label9 = MakeLabel(g, "Label9", "%", {496, 24, 16, 18});
  Label14 = MakeLabel(g, "Label14", "5%", {372, 52, 28, 18});
  TrackBar1 = new QSlider(Qt::Horizontal, g);
  TrackBar1->setObjectName("TrackBar1");
  TrackBar1->setGeometry(400, 46, 190, 30);
  TrackBar1->setRange(kMinTolerance, kMaxTolerance);
  // valueChanged is connected only after this call, so this first value does not reach Label16.
  TrackBar1->setValue(kMinTolerance);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  TrackBar1->setTickInterval(1);
  TrackBar1->setPageStep(5);
  connect(TrackBar1, &QSlider::valueChanged, this,
          [this] { Guarded([this] { TrackBar1Change(); }); });
  Label15 = MakeLabel(g, "Label15", "30%", {594, 52, 36, 18});

  calcbutn = MakeButton(g, "calcbutn", "Perform Color Match", {16, 92, 180, 32});
  calcbutn->setToolTip("Perform color match operation");
  calcbutn->setDefault(true);
  BitBtn1 = MakeButton(g, "BitBtn1", "Color Blender", {212, 92, 130, 32});
  BitBtn3 = MakeButton(g, "BitBtn3", "Thread Inventory", {16, 146, 180, 32});
  BitBtn2 = MakeButton(g, "BitBtn2", "Tech Support Email", {212, 146, 180, 32});
  BitBtn4 = MakeButton(g, "BitBtn4", "Ostra Website", {408, 146, 180, 32});
  OnClick(calcbutn, [this] { calcbutnClick(); });
  OnClick(BitBtn1, [this] { BitBtn1Click(); });
  OnClick(BitBtn2, [this] { BitBtn2Click(); });
  OnClick(BitBtn3, [this] { BitBtn3Click(); });
  OnClick(BitBtn4, [this] { BitBtn4Click(); });

  Image1 = new QLabel(g);
  Image1->setObjectName("Image1");
  Image1->setGeometry(690, 30, 225, 75);
  Image1->setScaledContents(true);
  // The logo is drawn at twice the label's 225x75 size and scaled down to fit it.
  Image1->setPixmap(EditionLogo(QSize(450, 150)));
}

void Tfm_main::BuildLowerHalf() {
  GroupBox2 = new QGroupBox("Comparison Results, Color Chips and Misc Controls", this);
  GroupBox2->setObjectName("GroupBox2");
  GroupBox2->setGeometry(8, 208, 935, 290);
  QWidget* g = GroupBox2;
  TTzDbf& results = tables_->results;

  Label13 = MakeLabel(g,
                  "Label13",
                  "Use 'VCR' style control below to move through results - double-click on match "
                  "line for bigger view of chips.",
                  {16, 22, 900, 18});
  TzNavigator1 = new TTzNavigator(g);
  TzNavigator1->setObjectName("TzNavigator1");
  TzNavigator1->setGeometry(16, 44, 160, 26);
  // The navigator, the field texts and the grid all share the results table, so moving in any of
  // them moves the current line for all of them.
  TzNavigator1->SetDataSource(&results);
  TzNavigator1->OnClick = [this](TTzNavigator*, TNavigateBtn) { TzNavigator1Click(); };

  TzText1 = MakeFieldText(g, "TzText1", results, "t_company", {190, 48, 104, 18});
  TzText2 = MakeFieldText(g, "TzText2", results, "t_color", {296, 48, 72, 18});
  TzText3 = MakeFieldText(g, "TzText3", results, "r_company", {372, 48, 104, 18});
  TzText4 = MakeFieldText(g, "TzText4", results, "r_type", {478, 48, 104, 18});
  TzText5 = MakeFieldText(g, "TzText5", results, "r_color", {584, 48, 72, 18});
  TzText6 = MakeFieldText(g, "TzText6", results, "r_match", {660, 48, 30, 18});
  TzText6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label12 = MakeLabel(g, "Label12", "%", {692, 48, 16, 18});

  source_panel = new ChipPanel("Source Color", g);
  source_panel->setObjectName("source_panel");
  source_panel->setGeometry(16, 76, 325, 55);
  match_panel = new ChipPanel("Match Result", g);
  match_panel->setObjectName("match_panel");
  match_panel->setGeometry(356, 76, 325, 55);

  TzGrid1 = new TTzGrid(g);
  TzGrid1->setObjectName("TzGrid1");
  TzGrid1->setGeometry(16, 138, 903, 144);
  // dgRowSelect selects whole rows, so a double-click acts on a result line rather than on one
  // cell.
  TzGrid1->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                      dgRowSelect | dgAlwaysShowSelection);
  TzGrid1->SetBooleanBox(bbDotRed);
  TzGrid1->SetColumns({{"t_company", "SOURCE", 131},
                       {"t_color", "#"},
                       {"r_company", "MATCH", 87},
                       {"r_type", "TYPE", 82},
                       {"r_color", "#", 49},
                       {"r_name", "NAME", 179},
                       {"r_match", "%"},
                       {"r_inbox", "STASH", 66},
                       {"r_location", "LOCATION", 200}});
  TzGrid1->SetDataSource(&results);
  TzGrid1->OnDblClick = [this](TTzGrid*) { TzGrid1DblClick(); };
}

void Tfm_main::FormShow() {
  // The working tables are prepared once, when the window first shows.
  if (prepared_) return;
  // The flag is set before the work, so if preparation throws, the next show does not try it
  // again.
  prepared_ = true;
  match_->ResetCalledFromMatch();
  const int32_t limit = PrepareWorkingTables(*tables_);
  // A stored limit outside the slider's range is pulled to its nearer end before setValue, so the
  // slider's position always shows the value it holds.
  TrackBar1->setValue(std::clamp<int32_t>(limit, kMinTolerance, kMaxTolerance));
}

void Tfm_main::ComboBox1Change() { TzMaskEdit1->setFocus(); }

void Tfm_main::TrackBar1Change() {
  // Label16 sits between "Match Limit =" and "%"; repaint draws it at once rather than on a later
  // paint event.
  Label16->setText(FromAnsi(IntToTextWidth(TrackBar1->value(), 3)));
  Label16->repaint();
}

void Tfm_main::calcbutnClick() {
  // The palette name is converted with ToAnsi, in the same text form as the colour number from
  // AnsiText.
  match_->calcbutnClick(ToAnsi(ComboBox1->currentText()), TzMaskEdit1->AnsiText(),
                        TrackBar1->value());
  // SyncNow makes the grid show the rows that the match has just written to the results table.
  TzGrid1->SyncNow();
}

void Tfm_main::BitBtn1Click() {
  uint32_t packed = 0;
  // A cancelled colour dialog makes no request.
  if (!PickColour(this, packed)) return;
  // Only the low 24 bits of the picked colour are kept; for example 0xFF123456 is passed on as
  // 0x123456.
  match_->BlenderMatch(static_cast<int32_t>(packed & 0xFFFFFF), TrackBar1->value());
  TzGrid1->SyncNow();
}

void Tfm_main::BitBtn2Click() { ShellOpen(edition::kSupportMail); }
void Tfm_main::BitBtn4Click() { ShellOpen(edition::kWebsite); }

void Tfm_main::BitBtn3Click() {
  // Nothing happens when no handler has been set.
  if (OnThreadInventory) OnThreadInventory();
}

void Tfm_main::TzNavigator1Click() {
  const ChipPair chips = ChipsOfCurrentResult(tables_->results);
  SetChips(chips.source, chips.match);
}

void Tfm_main::TzGrid1DblClick() {
  // Until SetCompareWindow is called, a double-click does nothing; exec shows the dialog modally
  // and returns when it closes.
  if (compare_ != nullptr) compare_->exec();
}

// These overrides are the MatchView calls through which ColourMatch drives the window.
void Tfm_main::ClearNumberBox() { TzMaskEdit1->clear(); }
void Tfm_main::FocusNumberBox() { TzMaskEdit1->setFocus(); }
void Tfm_main::ClearPaletteText() { ComboBox1->setCurrentIndex(-1); }
// update only schedules a repaint of the visible cells; it does not reread the table.
void Tfm_main::RedrawResultGrid() { TzGrid1->viewport()->update(); }

void Tfm_main::SetChips(int32_t source, int32_t match) {
  source_panel->SetColour(source);
  match_panel->SetColour(match);
}

}  // namespace sv
