// The report layer's link between laid-out report pages and Qt: font
// measures of the device a report goes to, the paper and margins of a
// printer, the painting of a page, and the choice of a printer by a stored
// name.
#ifndef SV_PLATFORM_REPORT_PAINT_H_
#define SV_PLATFORM_REPORT_PAINT_H_

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <string>
#include <vector>

#include "stash/report_document.h"

namespace sv {

QFont ReportQFont(const ReportFont& font);

// Measures in inches on one paint device.
class DeviceFontMetrics : public FontMetrics {
 public:
  explicit DeviceFontMetrics(QPaintDevice* device) : device_(device) {}
  double LineHeight(const ReportFont& font) override;
  double Ascent(const ReportFont& font) override;
  double TextWidth(const ReportFont& font, std::string_view text) override;

 private:
  QPaintDevice* device_;
};

// The printer's paper and its margins, inches.
PageGeometry GeometryOf(const QPrinter& printer);

// Paints a page with the paper's top left corner at the painter's origin,
// at `dots_per_inch` of the painter's device.
void PaintReportPage(QPainter& painter, const ReportPage& page, double dots_per_inch);

// The installed printers as the report layer names them: the device name,
// " on ", and the printer's port (its location where the system gives no
// port).
struct InstalledPrinter {
  std::string name;
  std::string description;
};
std::vector<InstalledPrinter> InstalledPrinters();

// The first printer whose description holds `name`, letter case ignored;
// -1 for an empty name or when none does.
int PrinterMatching(const std::vector<InstalledPrinter>& printers, const std::string& name);

}  // namespace sv

#endif  // SV_PLATFORM_REPORT_PAINT_H_
