/*
 * Shows one field of the table's current record as a plain-text label. Its data link redraws it on
 * activation, data and record events, and setting the source or the field name redraws it at once.
 * The text comes from LinkedFieldText and passes through FromAnsi.
 */
#include "platform/tz_text.h"

#include "engine/data_source.h"
#include "platform/field_text.h"
#include "platform/qt_guard.h"

namespace sv {

class TTzTextLink : public TTzDataLink {
 public:
  explicit TTzTextLink(TTzText* label) : label_(label) {}
  void ActiveChanged() override { label_->ShowValue(); }
  void DataSetChanged() override { label_->ShowValue(); }
  void RecordChanged(TTzField*) override { label_->ShowValue(); }

 private:
  TTzText* label_;
};

TTzText::TTzText(QWidget* parent) : QLabel(parent), link_(std::make_unique<TTzTextLink>(this)) {
  setObjectName("TzText");
  // Plain text, so markup characters in a field's value show as they are.
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
}

TTzText::~TTzText() = default;

void TTzText::SetDataSource(TTzDataSource* source) {
  link_->SetDataSource(source);
  ShowValue();
}

TTzDataSource* TTzText::DataSource() const { return link_->DataSource(); }

void TTzText::SetDataField(const std::string& field) {
  field_ = field;
  ShowValue();
}

// Reads the link's field under the current name each time, so a renamed field needs only
// SetDataField.
void TTzText::ShowValue() { setText(FromAnsi(LinkedFieldText(*link_, field_))); }

}  // namespace sv
