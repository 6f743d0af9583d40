// The system colour dialog, with the custom colours shown and the last colour
// picked since the program started offered again.
#ifndef SV_PLATFORM_COLOUR_DIALOG_H_
#define SV_PLATFORM_COLOUR_DIALOG_H_

#include <cstdint>

class QColor;
class QWidget;

namespace sv {

// `packed` is red + 256 x green + 65536 x blue. True and `packed` set when
// the user chose a colour; otherwise false and `packed` untouched.
bool PickColour(QWidget* parent, uint32_t& packed);

QColor ColourOfPacked(uint32_t packed);
uint32_t PackedOfColour(const QColor& colour);

}  // namespace sv

#endif  // SV_PLATFORM_COLOUR_DIALOG_H_
