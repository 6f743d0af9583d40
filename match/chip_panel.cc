/*
 * Fills a sunken frame with the colour whose low three bytes are red, green and blue, and draws
 * any caption black on light fills and white on dark ones.
 */
#include "match/chip_panel.h"

#include <QPainter>

namespace sv {

ChipPanel::ChipPanel(const QString& caption, QWidget* parent)
    : QFrame(parent), caption_(caption) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
}

void ChipPanel::SetColour(int32_t packed) {
  packed_ = packed;
  repaint();
}

void ChipPanel::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    const QColor c(packed_ & 0xFF, (packed_ >> 8) & 0xFF, (packed_ >> 16) & 0xFF);
    p.fillRect(contentsRect(), c);
    if (!caption_.isEmpty()) {
      p.setPen(c.lightness() > 140 ? Qt::black : Qt::white);
      p.drawText(contentsRect(), Qt::AlignCenter, caption_);
    }
  }
  QFrame::paintEvent(event);
}

}  // namespace sv
