/*
 * Provides line edits. CaseLineEdit forces a letter case through a validator and hands its text
 * out as ANSI. TTzEdit is bound to one field through TTzEditLink: data changes call ShowValue, the
 * data set's request for pending input calls UpdateRecord, and each user edit sets modified_ and
 * writes at once. TTzMaskEdit is unbound and starts in upper case, and its Enter clicks the
 * window's default button.
 */
#include "platform/tz_edit.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QValidator>

#include "engine/data_source.h"
#include "engine/error.h"
#include "platform/field_text.h"
#include "platform/qt_guard.h"

namespace sv {
namespace {

// Changes the letter case of whatever reaches the box: typed, pasted or set.
class CaseValidator : public QValidator {
 public:
  CaseValidator(QObject* parent, TEditCharCase c) : QValidator(parent), case_(c) {}
  // The validator rewrites the input in place and always accepts, so it changes the case instead
  // of rejecting text.
  State validate(QString& input, int&) const override {
    if (case_ == ecUpperCase) input = input.toUpper();
    if (case_ == ecLowerCase) input = input.toLower();
    return Acceptable;
  }

 private:
  TEditCharCase case_;
};

bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

CaseLineEdit::CaseLineEdit(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CaseLineEdit::SetCharCase(TEditCharCase c) {
  char_case_ = c;
  // ecNormal removes the validator; any other case installs one owned by the edit.
  setValidator(c == ecNormal ? nullptr : new CaseValidator(this, c));
}

std::string CaseLineEdit::AnsiText() const { return ToAnsi(text()); }

// ---------------------------------------------------------------------------

class TTzEditLink : public TTzDataLink {
 public:
  explicit TTzEditLink(TTzEdit* edit) : edit_(edit) {}
  void ActiveChanged() override { edit_->ShowValue(); }
  void DataSetChanged() override { edit_->ShowValue(); }
  void RecordChanged(TTzField*) override { edit_->ShowValue(); }
  void UpdateData() override { edit_->UpdateRecord(); }

 private:
  TTzEdit* edit_;
};

TTzEdit::TTzEdit(QWidget* parent) : CaseLineEdit(parent), link_(std::make_unique<TTzEditLink>(this)) {
  setObjectName("TzEdit");
  // Typing goes into the current record at once, so that a window storing
  // the record with its own commands stores what the user sees.
  connect(this, &QLineEdit::textEdited, this, [this] {
    modified_ = true;
    UpdateRecord();
  });
}

TTzEdit::~TTzEdit() = default;

void TTzEdit::SetDataSource(TTzDataSource* source) {
  link_->SetDataSource(source);
  ShowValue();
}

TTzDataSource* TTzEdit::DataSource() const { return link_->DataSource(); }

void TTzEdit::SetDataField(const std::string& field) {
  field_ = field;
  ShowValue();
}

void TTzEdit::ShowValue() {
  modified_ = false;
  const QString shown = FromAnsi(LinkedFieldText(*link_, field_));
  // The text is reset only when it differs, so an unchanged value does not disturb what the user
  // is typing.
  if (shown != text()) setText(shown);
}

void TTzEdit::UpdateRecord() {
  TTzDataSet* window = link_->DataSet();
  // Nothing is written unless the user changed the text and the link is active, bound and names a
  // field.
  if (!modified_ || window == nullptr || !link_->Active() || field_.empty()) return;
  // The flag is cleared before the write, so change notifications raised by the write do not write
  // again.
  modified_ = false;
  const std::string typed = AnsiText();
  bool ok = Guarded([&] {
    window->Edit();
    link_->SetUpdating(true);
    window->FieldByName(field_).SetText(typed);
  });
  // The updating flag is cleared whether or not the write succeeded; on failure the box shows the
  // record's value again, dropping the typed text.
  link_->SetUpdating(false);
  if (!ok) ShowValue();
}

void TTzEdit::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) {
    // Enter neither moves the focus nor reaches the window's default button.
    event->accept();
    return;
  }
  CaseLineEdit::keyPressEvent(event);
}

void TTzEdit::focusOutEvent(QFocusEvent* event) {
  // Pending typing is written before the focus leaves.
  UpdateRecord();
  CaseLineEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------------------

TTzMaskEdit::TTzMaskEdit(QWidget* parent) : CaseLineEdit(parent) {
  setObjectName("TzMaskEdit");
  SetCharCase(ecUpperCase);
  // No practical limit on length.
  setMaxLength(32767);
}

void TTzMaskEdit::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) {
    // Enter presses the window's default button, in a main window as well as
    // in a dialog.
    for (QPushButton* b : window()->findChildren<QPushButton*>()) {
      // The first enabled, visible default button in the window is clicked; with none, Enter goes
      // to the normal handling.
      if (b->isDefault() && b->isEnabled() && b->isVisible()) {
        event->accept();
        b->click();
        return;
      }
    }
  }
  CaseLineEdit::keyPressEvent(event);
}

}  // namespace sv
