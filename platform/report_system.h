// Our report engine on Qt PrintSupport: the report system, which asks for
// the destination in its setup window, lays the report out through its print
// event while its status window counts the pages, and then prints, writes a
// PDF file or opens the preview; and the detail shell, which runs a body of
// rows on the report being produced.
#ifndef SV_PLATFORM_REPORT_SYSTEM_H_
#define SV_PLATFORM_REPORT_SYSTEM_H_

#include <QPrinter>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stash/report_document.h"

class QDialog;
class QLabel;

namespace sv {

enum class ReportDestination { kPrinter, kPreview, kFile };

// What the setup window lets the user choose.
struct ReportChoice {
  ReportDestination destination = ReportDestination::kPreview;
  std::string printer;      // the printer's name, for kPrinter
  std::string output_file;  // for kFile
  int copies = 1;
  int first_page = 1;  // 1 and 0: every page
  int last_page = 0;
};

class TReportSystem {
 public:
  TReportSystem();
  ~TReportSystem();
  TReportSystem(const TReportSystem&) = delete;
  TReportSystem& operator=(const TReportSystem&) = delete;

  std::string TitleSetup = "Report Setup";
  std::string TitleStatus = "Report Status";
  std::string TitlePreview = "Report Preview";
  std::string StatusFormat = "Generating page %p";
  std::string StatusPrinting = "Printing page %p";
  std::string TitlePrinter = "ReportPrinter Report";
  int PreviewZoom = 100;  // percent
  int ScaleX = 100, ScaleY = 100;
  bool ShowSetupDialog = true;
  // The print event: lays the report out.
  std::function<void(TReportSystem&, ReportDocument&)> OnPrint;

  // The current printer: the system's default at first; empty when no
  // printer is installed. The print system is asked only when a printer is
  // first needed: a program start should not wait for it.
  const std::string& CurrentPrinter() const;
  // Selects the first installed printer whose description holds `name`
  // (letter case ignored); an empty or unknown name keeps the current one.
  bool SelectPrinter(const std::string& name);

  // The choice the setup window starts with, and the one used without it.
  ReportChoice Choice;

  // Asks for the destination, produces the report and sends it. False when
  // the user cancelled in the setup or status window.
  bool Execute(QWidget* parent = nullptr);
  // Whether the user cancelled in the status window; print events that
  // loop stop when it turns true.
  bool Cancelled() const { return cancelled_; }
  // The pages of the last report produced.
  const std::vector<ReportPage>& Pages() const { return pages_; }

 private:
  void ShowStatus(const std::string& format, int page);
  // Lays the report out on the printer's measures.
  bool Generate(QPrinter& printer);
  bool PaintPages(QPrinter& printer);
  void ConfigurePrinter(QPrinter& printer, const ReportChoice& choice) const;
  void Preview(QPrinter& printer, QWidget* parent);

  mutable std::optional<std::string> printer_;
  bool cancelled_ = false;
  std::vector<ReportPage> pages_;
  std::unique_ptr<QDialog> status_;
  QLabel* status_text_ = nullptr;
};

// The detail shell: a body of rows on the report being produced.
class TReportDetail {
 public:
  DetailEvents Events;
  DetailSections Sections;
  // False when the report system's user cancelled.
  bool Execute(TReportSystem& system, ReportDocument& doc);
};

// Texts with "%p" replaced by the page number.
std::string PageText(const std::string& format, int page);

}  // namespace sv

#endif  // SV_PLATFORM_REPORT_SYSTEM_H_
