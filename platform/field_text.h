// The display text of a window field read from the table's field value
// buffer instead of a window row: the same texts the record window shows,
// for views that copy many records at once.
#ifndef SV_PLATFORM_FIELD_TEXT_H_
#define SV_PLATFORM_FIELD_TEXT_H_

#include <cstdint>
#include <string>

namespace sv {

class TTzDataLink;
class TTzField;

std::string FieldTextAt(const TTzField& field, const uint8_t* values, size_t values_size);

// The display text of `field` in the record window's active row, as a view
// bound through `link` shows it: empty without an active window, a filled
// row, or a field of that name.
std::string LinkedFieldText(const TTzDataLink& link, const std::string& field);

}  // namespace sv

#endif  // SV_PLATFORM_FIELD_TEXT_H_
