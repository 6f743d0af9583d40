/*
 * Reads field display texts either from a raw value buffer or from the active row of a linked
 * record window. Both answer an empty string when there is nothing to read.
 */
#include "platform/field_text.h"

#include "engine/data_source.h"

namespace sv {

std::string FieldTextAt(const TTzField& field, const uint8_t* values, size_t values_size) {
  // A field at offset 10 with size 8 needs 18 bytes, so a 16-byte buffer gives empty text.
  if (values == nullptr || field.offset() + field.size() > values_size) return {};
  return field.TextOf(values + field.offset());
}

std::string LinkedFieldText(const TTzDataLink& link, const std::string& field) {
  TTzDataSet* window = link.DataSet();
  if (window == nullptr || !link.Active() || field.empty() || window->FilledRows() == 0) return {};
  // A field the table does not have shows nothing.
  const TTzField* f = window->FindField(field);
  return f == nullptr ? std::string() : f->DisplayText();
}

}  // namespace sv
