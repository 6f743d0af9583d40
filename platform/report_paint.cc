/*
 * Links the laid-out report pages to Qt. It turns report fonts into QFonts and measures them in
 * inches by dividing device units by the device's logical DPI. It reads the paper size and margins
 * in inches from a printer's page layout, paints each page item at a given dots-per-inch, and
 * lists the installed printers, picking one by a case-blind substring of its description.
 */
#include "platform/report_paint.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinterInfo>

#include "platform/qt_guard.h"
#include "support/codepage.h"
#include "support/text.h"

namespace sv {

QFont ReportQFont(const ReportFont& font) {
  QFont f(QString::fromStdString(font.name));
  f.setPointSizeF(font.points);
  return f;
}

double DeviceFontMetrics::LineHeight(const ReportFont& font) {
  // Device units divided by DPI give inches; a line spacing of 50 units at 300 DPI is about 0.167
  // inch.
  return QFontMetricsF(ReportQFont(font), device_).lineSpacing() / device_->logicalDpiY();
}

double DeviceFontMetrics::Ascent(const ReportFont& font) {
  return QFontMetricsF(ReportQFont(font), device_).ascent() / device_->logicalDpiY();
}

double DeviceFontMetrics::TextWidth(const ReportFont& font, std::string_view text) {
  // The text is converted from ANSI before measuring, and its width is divided by the horizontal
  // DPI.
  return QFontMetricsF(ReportQFont(font), device_).horizontalAdvance(FromAnsi(std::string(text))) /
         device_->logicalDpiX();
}

PageGeometry GeometryOf(const QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  const QRectF paper = layout.fullRect(QPageLayout::Inch);
  const QMarginsF m = layout.margins(QPageLayout::Inch);
  PageGeometry g;
  g.width = paper.width();
  g.height = paper.height();
  g.margin_left = m.left();
  g.margin_top = m.top();
  g.margin_right = m.right();
  g.margin_bottom = m.bottom();
  return g;
}

void PaintReportPage(QPainter& painter, const ReportPage& page, double dpi) {
  // The pen scales with resolution but is at least one device unit wide; at 600 DPI it is 6.
  const QPen line(Qt::black, std::max(1.0, dpi / 100));
  for (const ReportItem& item : page.items) {
    if (item.kind == ReportItem::kBox) {
      const QRectF r(item.x * dpi, item.y * dpi, item.width * dpi, item.height * dpi);
      if (item.shade > 0) {
        // Shade is a percentage capped at 100, from white to black: 25 gives 255 - 6375/100 = 192,
        // and 100 gives 0.
        const int grey = 255 - 255 * std::min(item.shade, 100) / 100;
        painter.fillRect(r, QColor(grey, grey, grey));
      }
      // The fill comes first so the border lines are drawn over it; each flag bit adds one edge on
      // its own.
      painter.setPen(line);
      if (item.lines & kLineLeft) painter.drawLine(r.topLeft(), r.bottomLeft());
      if (item.lines & kLineRight) painter.drawLine(r.topRight(), r.bottomRight());
      if (item.lines & kLineTop) painter.drawLine(r.topLeft(), r.topRight());
      if (item.lines & kLineBottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
      continue;
    }
    painter.setPen(Qt::black);
    painter.setFont(ReportQFont(item.font));
    // QPainter::drawText at a point puts the text's baseline at y.
    painter.drawText(QPointF(item.x * dpi, item.y * dpi), FromAnsi(item.text));
  }
}

std::vector<InstalledPrinter> InstalledPrinters() {
  std::vector<InstalledPrinter> list;
  for (const QPrinterInfo& p : QPrinterInfo::availablePrinters()) {
    // Names come from the system in UTF-8; the program compares ANSI text.
    const std::string name = p.printerName().toStdString();
    // The name is kept as the system gives it, while the description adds " on " and the location
    // and is converted to ANSI for matching.
    list.push_back({name, Utf8ToAnsi(name + " on " + p.location().toStdString())});
  }
  return list;
}

// Matching is a case-blind substring search over descriptions, and the first printer that matches
// is returned.
int PrinterMatching(const std::vector<InstalledPrinter>& printers, const std::string& name) {
  if (name.empty()) return -1;
  const std::string wanted = UpperText(name);
  for (size_t i = 0; i < printers.size(); ++i) {
    if (UpperText(printers[i].description).find(wanted) != std::string::npos) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace sv
