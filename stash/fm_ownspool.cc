/*
 * Builds the "Edit Stash Contents" dialog: detail texts and edit boxes bound to the stash table, a
 * sortable grid, a navigator and four buttons, all inside one group box. Every handler hands off
 * to the StashEditor held in logic_. Each button handler except Delete first pushes text typed
 * into the edit boxes into the current record. The dialog either borrows the caller's add window
 * or creates its own, and logic_'s callbacks open that window, the chip window through ShowChip,
 * and the stash report.
 */
#include "stash/fm_ownspool.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "match/form_parts.h"
#include "platform/gt_form.h"
#include "platform/qt_guard.h"
#include "platform/tz_edit.h"
#include "platform/tz_grid.h"
#include "platform/tz_navigator.h"
#include "platform/tz_text.h"
#include "stash/fm_addfrom.h"
#include "stash/window_style.h"

namespace sv {

Tfm_ownspool::Tfm_ownspool(ProgramTables& tables, Tfm_addfrom* add_from, QWidget* parent)
    : QDialog(parent),
      Report(tables.ownspool),
      tables_(tables),
      logic_(tables, port_),
      own_add_from_(add_from != nullptr ? nullptr : std::make_unique<Tfm_addfrom>(tables)),
      add_from_(add_from != nullptr ? add_from : own_add_from_.get()) {
  setObjectName("fm_ownspool");
  setWindowTitle("Edit Stash Contents");
  resize(633, 456);

  GroupBox1 = new QGroupBox(
      "Details of Current Thread    [Double-Click On Line To See Visual 'Color Chip']", this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(0, 0, 633, 456);

  // Labels are named Label1, Label2 and so on, in the order label is called below.
  int label_number = 0;
  auto label = [&](const char* caption, int x, int y) {
    const std::string name = "Label" + std::to_string(++label_number);
    MakeLabel(GroupBox1, name.c_str(), caption, {x, y, 110, 16});
  };
  auto text = [&](const char* name, const char* field, int x, int y, int w) {
    TTzText* t = MakeFieldText(GroupBox1, name, tables_.ownspool, field, {x, y, w, 21});
    t->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return t;
  };
  auto edit = [&](const char* name, const char* field, int x, int y, int w, int max_length,
                  bool upper) {
    auto* e = new TTzEdit(GroupBox1);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 21);
    e->SetMaxLength(max_length);
    // With upper set, the box turns typed text to upper case; this is used for the location and
    // the colour name.
    if (upper) e->SetCharCase(ecUpperCase);
    e->SetDataSource(&tables_.ownspool);
    e->SetDataField(field);
    return e;
  };
  label("Company", 16, 22);
  TzText1 = text("TzText1", "m_company", 16, 38, 120);
  label("Color #", 146, 22);
  TzText2 = text("TzText2", "m_color", 146, 38, 90);
  label("Type", 246, 22);
  TzText3 = text("TzText3", "m_type", 246, 38, 110);
  label("Spools On Hand", 16, 66);
  TzEdit2 = edit("TzEdit2", "m_onhand", 16, 82, 60, 4, false);
  label("Location", 136, 66);
  TzEdit5 = edit("TzEdit5", "m_location", 136, 82, 180, 20, true);
  label("Color Name", 330, 66);
  TzEdit4 = edit("TzEdit4", "m_name", 330, 82, 180, 20, true);

  TzGrid1 = new TTzGrid(GroupBox1);
  TzGrid1->setObjectName("TzGrid1");
  TzGrid1->setGeometry(12, 114, 609, 284);
  StyleStashGrid(TzGrid1);
  TzGrid1->SetBooleanBox(bbCheckBox);
  TzGrid1->SetColumns({{"m_company", "COMPANY", 115},
                       {"m_type", "TYPE", 70},
                       {"m_color", "COLOR#", -1},
                       {"m_onhand", "QTY", 42},
                       // The grid's default width cuts this title off.
                       {"m_name", "COLOR NAME", 150},
                       {"m_location", "LOCATION", 154}});
  TzGrid1->SetDataSource(&tables_.ownspool);
  // The title click passes the column index, which StashEditor matches against its Column enum.
  // The column order above must therefore keep to that enum's order.
  TzGrid1->OnTitleClick = [this](TTzGrid*, const TTzColumn&, int index) {
    TzGrid1TitleClick(index);
  };
  TzGrid1->OnDblClick = [this](TTzGrid*) { TzGrid1DblClick(); };

  TzNavigator1 = new TTzNavigator(GroupBox1);
  TzNavigator1->setObjectName("TzNavigator1");
  TzNavigator1->setGeometry(12, 410, 140, 30);
  TzNavigator1->SetDataSource(&tables_.ownspool);

  auto button = [this](const char* name, const char* caption, const char* hint, int x, int w) {
    QPushButton* b = MakeButton(GroupBox1, name, caption, {x, 410, w, 30});
    if (hint != nullptr) b->setToolTip(hint);
    return b;
  };
  BitBtn1 = button("BitBtn1", "Add to Stash", "Add thread to your stash ", 164, 108);
  BitBtn2 = button("BitBtn2", "Delete Thread", "Delete thread from your stash", 278, 108);
  BitBtn3 = button("BitBtn3", "Print", "Print a listing of your stash", 392, 96);
  BitBtn4 = button("BitBtn4", "OK", nullptr, 525, 96);
  BitBtn4->setDefault(true);
  OnClick(BitBtn1, [this] { BitBtn1Click(); });
  OnClick(BitBtn2, [this] { BitBtn2Click(); });
  OnClick(BitBtn3, [this] { BitBtn3Click(); });
  // OK goes through Close, the same path that reject takes.
  connect(BitBtn4, &QPushButton::clicked, this, [this] { Close(); });

  logic_.show_chip = [this](const ChipThread& t) {
    // A chip request is dropped while no owner has set ShowChip.
    if (ShowChip) ShowChip(t);
  };
  // exec blocks until the add window closes, so AddToStash's reorder and rewind run after the
  // adds.
  logic_.show_add_from = [this] { add_from_->exec(); };
  logic_.run_listing = [this](const std::string& printer) { Report.Run(printer, this); };

  scaler_ = new GTForm(this, [this] { Guarded([this] { FormShow(); }); }, GTForm::kScreenCenter,
                       GTForm::kNoBorderIcons);
}

Tfm_ownspool::~Tfm_ownspool() = default;

void Tfm_ownspool::TakeTypedText() {
  // Each bound edit box writes its text into the current stash record, so the handler that follows
  // sees typed text that was not yet stored.
  for (TTzEdit* e : {TzEdit2, TzEdit4, TzEdit5}) e->UpdateRecord();
}

void Tfm_ownspool::FormShow() { logic_.FormShow(); }
void Tfm_ownspool::TzGrid1TitleClick(int column) { logic_.TitleClick(column); }
void Tfm_ownspool::TzGrid1DblClick() { logic_.DblClick(); }

void Tfm_ownspool::BitBtn1Click() {
  TakeTypedText();
  logic_.AddToStash();
}

// Delete skips TakeTypedText; on confirmation, the current record is the one removed.
void Tfm_ownspool::BitBtn2Click() { logic_.DeleteThread(); }

void Tfm_ownspool::BitBtn3Click() {
  TakeTypedText();
  logic_.Print();
}

void Tfm_ownspool::BitBtn4Click() {
  TakeTypedText();
  logic_.Ok();
}

void Tfm_ownspool::Close() {
  // OK's work runs as a guarded handler, and accept closes the dialog after it.
  Guarded([this] { BitBtn4Click(); });
  accept();
}

// reject never reaches QDialog::reject, so the dialog always ends as accepted.
void Tfm_ownspool::reject() { Close(); }

}  // namespace sv
