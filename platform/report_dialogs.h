// The report engine's windows: "Report Setup" (destination, copies, page
// range) and "Report Preview" (the pages at a zoom, page navigation, print).
// Controls carry object names so tests and users of accessibility tools find
// them.
#ifndef SV_PLATFORM_REPORT_DIALOGS_H_
#define SV_PLATFORM_REPORT_DIALOGS_H_

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "platform/report_paint.h"
#include "platform/report_system.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QRadioButton;
class QSpinBox;

namespace sv {

class ReportSetupDialog : public QDialog {
 public:
  ReportSetupDialog(const std::string& title, const std::vector<InstalledPrinter>& printers,
                    const ReportChoice& initial, QWidget* parent = nullptr);
  // The choice as the controls show it.
  ReportChoice Choice() const;

 private:
  void UpdateEnabled();

  std::vector<InstalledPrinter> printers_;
  QRadioButton *to_printer_, *to_preview_, *to_file_, *all_pages_, *page_range_;
  QComboBox* printer_list_;
  QLineEdit* file_name_;
  QSpinBox *copies_, *from_page_, *to_page_;
};

class ReportPreviewDialog : public QDialog {
 public:
  ReportPreviewDialog(const std::string& title, QPrinter* printer,
                      const std::vector<ReportPage>& pages, int zoom_percent,
                      std::function<void()> print, QWidget* parent = nullptr);
  QPrintPreviewWidget* PreviewWidget() const { return preview_; }
  int PageCount() const;
  int CurrentPage() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowPage(int page);
  void ShowTopOfPage(int page);

  QPrintPreviewWidget* preview_;
  QLabel* page_label_;
  const std::vector<ReportPage>& pages_;
};

}  // namespace sv

#endif  // SV_PLATFORM_REPORT_DIALOGS_H_
