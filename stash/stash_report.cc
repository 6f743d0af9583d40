#include "stash/stash_report.h"

namespace sv {

StashReport::StashReport(TTzODbf& stash) : listing_(stash) {
  ownspool_det.Events = listing_.Events();
  // ownspool_sysPrint: the body runs on the report being produced.
  ownspool_sys.OnPrint = [this](TReportSystem& system, ReportDocument& doc) {
    ownspool_det.Execute(system, doc);
  };
}

void StashReport::Run(const std::string& printer_name, QWidget* parent) {
  ownspool_sys.SelectPrinter(printer_name);
  ownspool_sys.Execute(parent);
}

}  // namespace sv
