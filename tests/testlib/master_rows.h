// Rows of a master thread table, written into a table of the program's
// master layout: what the match tests build their tables from.
#ifndef SV_TESTS_TESTLIB_MASTER_ROWS_H_
#define SV_TESTS_TESTLIB_MASTER_ROWS_H_

#include <vector>

#include "engine/dbf_table.h"

namespace svtest {

struct MasterRow {
  const char* company;
  const char* type;
  const char* name;
  const char* color;
  int r, g, b;
  bool deleted = false;
};

// Appends the rows to an open table of the master layout; false when a
// write fails.
inline bool AppendMasterRows(sv::DbfTable& t, const std::vector<MasterRow>& rows) {
  for (const MasterRow& row : rows) {
    sv::fv::SetDeleted(t, row.deleted);
    sv::fv::SetText(t, 1, row.company);
    sv::fv::SetText(t, 2, row.type);
    sv::fv::SetText(t, 3, row.name);
    sv::fv::SetText(t, 4, row.color);
    sv::fv::SetInt(t, 5, row.r);
    sv::fv::SetInt(t, 6, row.g);
    sv::fv::SetInt(t, 7, row.b);
    sv::GatherRecord(t);
    if (!sv::PutDbfRecord(t, t.record_count + 1)) return false;
  }
  return true;
}

}  // namespace svtest

#endif  // SV_TESTS_TESTLIB_MASTER_ROWS_H_
