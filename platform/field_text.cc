#include "platform/field_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/data_source.h"
#include "engine/error.h"
#include "support/numbers.h"
#include "support/text.h"

namespace sv {

std::string FieldTextAt(const TTzField& field, const uint8_t* values, size_t values_size) {
  if (values == nullptr || field.offset() + field.size() > values_size) return {};
  const uint8_t* v = values + field.offset();
  switch (field.type()) {
    case 'C': {
      size_t n = std::min<size_t>(v[0], static_cast<size_t>(field.length()));
      return TrimRightText(std::string_view(reinterpret_cast<const char*>(v + 1), n));
    }
    case 'D':
      return std::string(reinterpret_cast<const char*>(v + 1), std::min<size_t>(v[0], 10));
    case 'N':
    case 'F': {
      if (field.decimals() == 0) {
        // Whole numbers without the float formatting: a grid reads thousands.
        int32_t i;
        std::memcpy(&i, v, sizeof i);
        char buf[16];
        auto end = std::to_chars(buf, buf + sizeof buf, i).ptr;
        return std::string(buf, end);
      }
      double d;
      std::memcpy(&d, v, sizeof d);
      return TrimText(FloatToTextWidth(0, field.decimals(), d));
    }
    case 'L':
      return v[0] ? LogicalTexts().true_text : LogicalTexts().false_text;
    case 'M': {
      int32_t block;
      std::memcpy(&block, v, sizeof block);
      return block == 0 ? "none" : block < 0 ? "BLOB" : "MEMO";
    }
    default:
      return {};
  }
}

std::string LinkedFieldText(const TTzDataLink& link, const std::string& field) {
  TTzDataSet* window = link.DataSet();
  if (window == nullptr || !link.Active() || field.empty() || window->FilledRows() == 0) return {};
  try {
    return window->FieldByName(field).DisplayText();
  } catch (const ETableError&) {
    return {};  // a field the table does not have shows nothing
  }
}

}  // namespace sv
