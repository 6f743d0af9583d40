// The printed listing of the visible stash records in the stash's current
// order: a title on the first page, a page number and boxed column titles on
// every page, one line per thread.
#ifndef SV_STASH_STASH_LISTING_H_
#define SV_STASH_STASH_LISTING_H_

#include "engine/table_component.h"
#include "stash/report_document.h"

namespace sv {

// The handlers of the listing's detail shell `ownspool_det`.
class StashListing {
 public:
  explicit StashListing(TTzODbf& stash) : stash_(stash) {}

  void BodyHeader(ReportDocument& doc);
  void RowPrint(ReportDocument& doc, bool first_of_page);
  void RowAfter(ReportDocument& doc, bool& valid);
  void BodyFooter(ReportDocument& doc);

  DetailEvents Events();

 private:
  void PageHeader(ReportDocument& doc);

  TTzODbf& stash_;
};

// Lays out the whole listing from the stash's current record on. Returns
// false when cancelled.
bool LayOutStashListing(TTzODbf& stash, ReportDocument& doc,
                        const std::function<bool()>& cancelled = {});

}  // namespace sv

#endif  // SV_STASH_STASH_LISTING_H_
