#include "platform/colour_dialog.h"

#include <QColorDialog>

namespace sv {
namespace {

// The last colour picked since the program started.
QColor& LastColour() {
  static QColor colour(Qt::white);
  return colour;
}

}  // namespace

QColor ColourOfPacked(uint32_t packed) {
  return QColor(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                static_cast<int>((packed >> 16) & 0xFF));
}

uint32_t PackedOfColour(const QColor& c) {
  return static_cast<uint32_t>(c.red()) + 256u * static_cast<uint32_t>(c.green()) +
         65536u * static_cast<uint32_t>(c.blue());
}

bool PickColour(QWidget* parent, uint32_t& packed) {
  QColorDialog dialog(LastColour(), parent);
  dialog.setObjectName("ColorDialog1");
  // Qt's own dialog shows the custom colours; it keeps them for the session.
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  if (dialog.exec() != QDialog::Accepted) return false;
  QColor chosen = dialog.selectedColor();
  if (!chosen.isValid()) return false;
  LastColour() = chosen;
  packed = PackedOfColour(chosen);
  return true;
}

}  // namespace sv
