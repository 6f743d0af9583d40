/*
 * Paints the program's pictures with QPainter onto transparent pixmaps of any size: a rounded
 * gradient tile carrying a row of thread-colour bands under a wordmark, and a spool drawn on a
 * fixed 128-unit grid that is scaled and centred to fit. ProgramIcon renders the spool at several
 * sizes into one icon. kBands and kTile are shared by both pictures, so the logo and the spool use
 * the same palette.
 */
#include "match/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace sv {
namespace {

// Order matters: band i is the i-th from the left in the logo and the i-th from the top on the
// spool, and kBands[1] also colours the loose thread end.
const QColor kBands[] = {QColor(0xc8, 0x32, 0x3c), QColor(0xe8, 0xa2, 0x1e),
                         QColor(0x2f, 0x9e, 0x5b), QColor(0x2e, 0x6f, 0xc4),
                         QColor(0x7b, 0x3f, 0xa8)};
const QColor kTile(0x26, 0x34, 0x4a);

}  // namespace

QPixmap EditionLogo(QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0, 0, size.width(), size.height());
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, kTile.lighter(130));
  g.setColorAt(1, kTile);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  // The corner radius is 12% of the height on both axes, so a 100 px tall logo gets 12 px corners.
  p.drawRoundedRect(r, size.height() * 0.12, size.height() * 0.12);
  // Thread bands along the bottom.
  const double band_h = r.height() * 0.09;
  // The width is split evenly among the five bands; a 200 px wide logo gets 40 px bands.
  const double band_w = r.width() / std::size(kBands);
  for (size_t i = 0; i < std::size(kBands); ++i) {
    p.setBrush(kBands[i]);
    // Each band is half a pixel wider than its slot, so it overlaps its neighbour and no
    // background shows through the antialiased seams.
    p.drawRect(QRectF(i * band_w, r.height() * 0.78, band_w + 0.5, band_h));
  }
  QFont f("DejaVu Sans");
  f.setBold(true);
  // The text is half the height but never below 8 px; a 10 px tall logo gives 5, which is raised
  // to 8.
  f.setPixelSize(std::max(8, static_cast<int>(r.height() * 0.5)));
  f.setLetterSpacing(QFont::PercentageSpacing, 115);
  p.setFont(f);
  p.setPen(Qt::white);
  // The text is centred in the top 78% of the tile, the part above the bands, which start at 0.78
  // of the height.
  p.drawText(QRectF(0, 0, r.width(), r.height() * 0.78), Qt::AlignCenter, "OSTRA");
  return pixmap;
}

QPixmap SpoolPicture(QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn on the 128 x 128 grid of the SVG icon.
  const double s = std::min(size.width(), size.height()) / 128.0;
  p.translate((size.width() - 128 * s) / 2, (size.height() - 128 * s) / 2);
  p.scale(s, s);
  p.setPen(Qt::NoPen);
  p.setBrush(kTile);
  p.drawRoundedRect(QRectF(4, 4, 120, 120), 22, 22);
  p.setBrush(QColor(0xd9, 0xc7, 0xa0));
  p.drawRoundedRect(QRectF(30, 18, 68, 12), 4, 4);
  p.drawRoundedRect(QRectF(30, 98, 68, 12), 4, 4);
  // The bands are stacked 14 units apart, and the last one is 12 high, so it ends at 98 where the
  // lower flange begins.
  const double tops[] = {30, 44, 58, 72, 86};
  for (size_t i = 0; i < std::size(kBands); ++i) {
    p.setBrush(kBands[i]);
    p.drawRect(QRectF(38, tops[i], 52, i + 1 == std::size(kBands) ? 12 : 14));
  }
  p.setPen(QPen(QColor(0, 0, 0, 46), 1.5));
  // Each faint line runs across the middle of one band, for example 37 inside the band at 30 to
  // 44.
  for (double y : {37.0, 51.0, 65.0, 79.0, 92.0}) p.drawLine(QLineF(38, y, 90, y));
  QPainterPath end;
  // The loose end leaves the right edge of the winding at x = 90 and curls down and out to (112,
  // 110).
  end.moveTo(90, 52);
  end.cubicTo(104, 56, 110, 70, 100, 84);
  end.cubicTo(90, 98, 96, 104, 112, 110);
  p.setPen(QPen(kBands[1], 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(end);
  return pixmap;
}

QIcon ProgramIcon() {
  QIcon icon;
  // The same drawing is rendered at each size, from 16 to 256 px square.
  for (int side : {16, 32, 48, 64, 128, 256}) icon.addPixmap(SpoolPicture(QSize(side, side)));
  return icon;
}

}  // namespace sv
