/*
 * Builds the "Add From Thread Database" dialog and routes each of its controls to the AddFromList
 * held in logic_, which does all the table work. The grid shows the selection list, with its mark
 * column drawn as check boxes. A double click, a button click or a check box edit each ends in one
 * AddFromList call or in a post of the edited row. Status text reaches the red label through
 * on_status, and FormShow is handed to the GTForm helper as its show callback.
 */
#include "stash/fm_addfrom.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "match/form_parts.h"
#include "platform/gt_form.h"
#include "platform/qt_guard.h"
#include "platform/tz_grid.h"
#include "stash/window_style.h"

namespace sv {

Tfm_addfrom::Tfm_addfrom(ProgramTables& tables, QWidget* parent)
    : QDialog(parent), tables_(tables), logic_(tables, port_) {
  setObjectName("fm_addfrom");
  setWindowTitle("Add From Thread Database");
  resize(528, 410);
  SetSilver(this);

  TzGrid1 = new TTzGrid(this);
  TzGrid1->setObjectName("TzGrid1");
  TzGrid1->setGeometry(12, 12, 504, 280);
  StyleStashGrid(TzGrid1);
  TzGrid1->SetBooleanBox(bbCheckBox);
  TzGrid1->SetColumns({{"t_company", "COMPANY", 119},
                       {"t_type", "TYPE", 75},
                       {"t_color", "COLOR#", 72},
                       {"t_name", "COLOR NAME", 155},
                       {"add_qty", "QTY", 56}});
  TzGrid1->SetDataSource(&tables_.inthread);
  TzGrid1->OnDblClick = [this](TTzGrid*) { TzGrid1DblClick(); };
  connect(TzGrid1->model(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex& to) {
            // Column 4 is the add_qty column in the column list above. Only changes whose column
            // range covers it lead to a store.
            if (from.column() <= 4 && to.column() >= 4) {
              // The post is deferred to the next pass of the event loop, so it runs after the grid
              // has finished handling the check box change rather than from inside the model's
              // signal.
              QTimer::singleShot(0, this, [this] { StoreCheckedMark(); });
            }
          });

  auto* status = new QLabel("Status", this);
  status->setObjectName("Label1");
  status->setGeometry(12, 300, 70, 24);
  status->setFont(PixelFont("MS Sans Serif", 16, true));
  Label3 = new QLabel(FromAnsi(logic_.Status()), this);
  Label3->setObjectName("Label3");
  Label3->setGeometry(84, 300, 375, 24);
  Label3->setFont(PixelFont("MS Sans Serif", 16, true));
  Label3->setStyleSheet("color: red;");
  // repaint, not update, makes each new text appear at once, even while AddSelected is still
  // looping through the list.
  logic_.on_status = [this](const std::string& text) {
    Label3->setText(FromAnsi(text));
    Label3->repaint();
  };

  auto button = [this](const char* name, const char* caption, int x, int y, int w) {
    return MakeButton(this, name, caption, {x, y, w, 30});
  };
  BitBtn4 = button("BitBtn4", "Select All", 12, 332, 120);
  BitBtn5 = button("BitBtn5", "UnSelect All", 140, 332, 120);
  BitBtn1 = button("BitBtn1", "Add Selected", 268, 332, 120);
  BitBtn1->setToolTip("Add all marked items and clear temp list");
  BitBtn2 = button("BitBtn2", "Cancel", 332, 370, 90);
  BitBtn3 = button("BitBtn3", "OK", 426, 370, 90);
  BitBtn3->setDefault(true);
  OnClick(BitBtn4, [this] { BitBtn4Click(); });
  OnClick(BitBtn5, [this] { BitBtn5Click(); });
  OnClick(BitBtn1, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // OK first runs the add as a guarded handler and only then accepts the dialog.
  connect(BitBtn3, &QPushButton::clicked, this, [this] {
    Guarded([this] { BitBtn3Click(); });
    accept();
  });

  scaler_ = new GTForm(this, [this] { Guarded([this] { FormShow(); }); }, GTForm::kScreenCenter,
                       GTForm::kNoBorderIcons);
}

void Tfm_addfrom::StoreCheckedMark() {
  TTzDataSet& rows = tables_.inthread.DataSet();
  // Only a row that is in edit state and actually modified is posted, so a change that left the
  // row as it was writes nothing.
  if (rows.State() == DataSetState::kEdit && rows.Modified()) Guarded([&] { rows.Post(); });
}

void Tfm_addfrom::FormShow() { logic_.FormShow(); }
void Tfm_addfrom::TzGrid1DblClick() { logic_.ToggleMark(); }
void Tfm_addfrom::BitBtn1Click() { logic_.AddSelected(); }
void Tfm_addfrom::BitBtn3Click() { logic_.Ok(); }
void Tfm_addfrom::BitBtn4Click() { logic_.SelectAll(); }
void Tfm_addfrom::BitBtn5Click() { logic_.UnselectAll(); }

}  // namespace sv
