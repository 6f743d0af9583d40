// The stash listing on the report engine: the report system `ownspool_sys`
// and its detail shell `ownspool_det`, whose events are the listing's.
#ifndef SV_STASH_STASH_REPORT_H_
#define SV_STASH_STASH_REPORT_H_

#include <QWidget>
#include <string>

#include "engine/table_component.h"
#include "platform/report_system.h"
#include "stash/stash_listing.h"

namespace sv {

class StashReport {
 public:
  explicit StashReport(TTzODbf& stash);

  // Selects the printer by the stored name (empty or unknown: the current
  // one stays) and runs the report from the stash's current record.
  void Run(const std::string& printer_name, QWidget* parent = nullptr);

  TReportSystem ownspool_sys;
  TReportDetail ownspool_det;

 private:
  StashListing listing_;
};

}  // namespace sv

#endif  // SV_STASH_STASH_REPORT_H_
