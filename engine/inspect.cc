/*
 * Opens a table through the table component under fixed settings and reports on it: header and
 * field layout, listed records, expression values, a key search, an index build and an index
 * check. Each public call wraps its work in Run, so a Stop thrown below it by RequireFile, Open or
 * a rejected index becomes a note plus an exit status instead of escaping. Inside a call the order
 * is Open, then ApplyOrderAndFilter, then a scan from GoTop until dEOF with controls disabled
 * around it. IndexListOf only reshapes tag definitions into the line pairs that BuildIndex takes.
 */
#include "engine/inspect.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/dbf_table.h"
#include "engine/error.h"
#include "engine/index.h"
#include "engine/index_check.h"
#include "engine/table_component.h"
#include "engine/work_area.h"
#include "support/files.h"
#include "support/text.h"

namespace sv::inspect {
namespace {

// Ends an inspection early with a message and a status.
struct Stop {
  std::string message;
  int status;
};

// The low byte of an engine code becomes the status, and 1 stands in when that byte is zero, so a
// failure never reads as success: 0x0203 gives 3, while 0x0100 and a bare 0 both give 1.
int StatusOf(int code) { return code & 0xFF ? code & 0xFF : 1; }

// Runs an inspection; an early end leaves its message and status.
template <typename Body>
int Run(Output& o, Body body) {
  // Only Stop is caught here; any other exception passes out of Run.
  try {
    return body(o);
  } catch (const Stop& stop) {
    o.Note(stop.message);
    return stop.status;
  }
}

void RequireFile(const std::string& file) {
  // kBadArguments keeps a missing file apart from engine failures, whose statuses come from
  // StatusOf.
  if (!FileExistsName(file)) throw Stop{"no such table: " + file, kBadArguments};
}

// Opens the table as the program would, its production index as it is. With
// `need_index`, an index that cannot be opened is an error; otherwise the
// table is shown without it and a note says why.
void Open(TTzDbf& t, const std::string& file, bool all, bool need_index, Output& o) {
  RequireFile(file);
  t.TableLanguage = tlOem;
  // Deleted records stay hidden unless `all` asks for them, and CreateIfNotFound off means a
  // missing table is never made here.
  t.HideDeletedRecs = !all;
  t.AutoFixRecCount = true;
  t.CreateIfNotFound = false;
  t.SetExclusive(true);
  {
    // The open runs with error checking off and ETableError swallowed, so a failure is left in the
    // last-error slot instead of being reported; the code is read just after this block ends.
    ErrorCheckingOff quiet;
    ClearLastError();
    try {
      t.SetDbfFileName(file);
      t.SetActive(true);
    } catch (const ETableError&) {
    }
  }
  const int code = LastErrorCode();
  // A table that did not open ends the call, with its status derived from the code.
  if (!t.IsOpen()) throw Stop{FullErrorText(code, FetchLastErrorText()), StatusOf(code)};
  // The table is open yet a code is set: this is the case where only the production index failed.
  if (code != 0) {
    std::string text = FullErrorText(code, FetchLastErrorText());
    if (need_index) throw Stop{text, StatusOf(code)};
    o.Note("the production index was not opened:\n" + text);
    // Cleared so that the leftover code is not taken for an error of a later engine call.
    ClearLastError();
  }
}

void ApplyOrderAndFilter(TTzDbf& t, const std::string& order, const std::string& filter) {
  if (!order.empty()) {
    // Only an all-digit string is a tag number: "3" selects order 3, "3a" is looked up as a tag
    // name, and numbers above 255 are held at 255 to fit the byte.
    bool numeric = order.find_first_not_of("0123456789") == std::string::npos;
    if (numeric) {
      t.SetOrderTo(static_cast<uint8_t>(std::min(std::atoi(order.c_str()), 255)));
    } else {
      t.SetOrderToTag(order);
    }
  }
  if (!filter.empty()) t.SetFilterTo(filter);
}

WorkArea& AreaOf(TTzDbf& t) { return *Area(t.WorkAreaNumber()); }

std::string FieldText(TTzDbf& t, int n) {
  std::string text = t.GetField(t.Field(n));
  char type = t.FieldType(n);
  // Character and memo values keep their leading spaces and lose trailing padding; other types are
  // trimmed on both sides, so numbers lose their justifying blanks.
  return type == 'C' || type == 'M' ? TrimRightText(text) : TrimText(text);
}

// 1 gives "1 record"; 0 and 2 give "0 records" and "2 records".
std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

void Tags(TTzDbf& t, Output& o) {
  WorkArea& a = AreaOf(t);
  // The header flag tells the two empty cases apart: set means the table expects an index that is
  // not open, clear means it has none.
  if (a.index == nullptr) {
    o.Out(ProductionIndexFlag(a) ? "Tags: none open\n" : "Tags: none (no production index)\n");
    return;
  }
  o.Out("Tags (" + a.index->file_name + "):\n");
  o.Out("  #  NAME        TYPE  LEN  FLAGS  KEY\n");
  for (size_t i = 0; i < a.index->tags.size(); ++i) {
    const IndexTag& tag = *a.index->tags[i].tag;
    char line[64];
    // Only the fixed-width columns go through the 64-byte buffer; expression and condition are
    // appended afterwards, so their length is not bounded by it.
    std::snprintf(line, sizeof line, "%3zu  %-10s  %c     %3d  %c%c     ", i + 1, tag.name().c_str(),
                  tag.key_type(), tag.key_length(), tag.descending() ? 'D' : '-',
                  tag.unique() ? 'U' : '-');
    std::string text = line + tag.expression();
    if (!tag.condition().empty()) text += "  FOR " + tag.condition();
    o.Out(text + "\n");
  }
}

}  // namespace

int Info(const std::string& file, Output& output) {
  return Run(output, [&](Output& o) {
    TTzDbf t("svx");
    // The index is not required, so a table whose index fails to open is still described, with a
    // note saying why.
    Open(t, file, false, false, o);
    WorkArea& a = AreaOf(t);
    char line[256];
    o.Out("File: " + a.path + "\n");
    // The date text is cut as four, two and two characters, so an eight-digit text prints as
    // YYYY-MM-DD.
    std::snprintf(line, sizeof line,
                  "Version: 0x%02X  Last update: %s-%s-%s  Records: %d  Header: %u bytes  "
                  "Record: %u bytes  Fields: %d  Production index: %s\n",
                  a.header[dbf::kVersionOffset], a.date_text.substr(0, 4).c_str(),
                  a.date_text.substr(4, 2).c_str(), a.date_text.substr(6, 2).c_str(),
                  a.record_count, a.header_length, a.record_length, a.field_count,
                  ProductionIndexFlag(a) ? "yes" : "no");
    o.Out(line);
    o.Out("Fields:\n  #  NAME        TYPE   LEN  DEC  OFFSET\n");
    for (int n = 1; n <= a.field_count; ++n) {
      const DbfFieldDef& f = a.field(n);
      std::snprintf(line, sizeof line, "%3d  %-10s  %c     %4d  %3d  %6u\n", n,
                    std::string(f.Name()).c_str(), f.type, f.length, f.decimals, f.offset);
      o.Out(line);
    }
    Tags(t, o);
    return 0;
  });
}

int List(const std::string& file, const Options& options, Output& output) {
  return Run(output, [&](Output& o) {
    TTzDbf t("svx");
    // The index is required only when an order is named, since an order needs it.
    Open(t, file, options.all, !options.order.empty(), o);
    ApplyOrderAndFilter(t, options.order, options.filter);
    const int fields = t.FieldCount();
    // All rows are gathered before any output because each column's width depends on its widest
    // value.
    std::vector<std::vector<std::string>> rows;
    t.DisableControls();
    for (t.GoTop(); !t.dEOF(); t.Skip(1)) {
      // Each row starts with the record number and a deletion mark, so row column i from 2 on
      // holds field i - 1.
      std::vector<std::string> row{std::to_string(t.RecNo()), t.Deleted() ? "*" : " "};
      for (int n = 1; n <= fields; ++n) row.push_back(FieldText(t, n));
      rows.push_back(std::move(row));
    }
    t.EnableControls();
    // Tab-separated output has no titles and no padding.
    if (options.tsv) {
      for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) line += (i ? "\t" : "") + row[i];
        o.Out(line + "\n");
      }
      return 0;
    }
    // The empty title sits over the deletion mark column.
    std::vector<std::string> titles{"#", ""};
    for (int n = 1; n <= fields; ++n) titles.push_back(LowerText(t.Field(n)));
    std::vector<size_t> width(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) width[i] = titles[i].size();
    for (const auto& row : rows) {
      for (size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
    }
    auto print = [&](const std::vector<std::string>& row) {
      std::string line;
      for (size_t i = 0; i < row.size(); ++i) {
        // Column 0 and N or F fields are right-aligned; the index is shifted by one because
        // columns 0 and 1 are not fields.
        bool numeric = i == 0 || (i >= 2 && std::string("NF").find(t.FieldType(static_cast<int>(i) - 1)) !=
                                                std::string::npos);
        std::string pad(width[i] - row[i].size(), ' ');
        line += numeric ? pad + row[i] : row[i] + pad;
        // The record number and the mark are joined with no gap, the other columns by two spaces;
        // trailing padding is trimmed away.
        if (i + 1 < row.size()) line += i == 0 ? "" : "  ";
      }
      o.Out(TrimRightText(line) + "\n");
    };
    print(titles);
    for (const auto& row : rows) print(row);
    o.Out(Plural(rows.size(), "record") + "\n");
    return 0;
  });
}

int Eval(const std::string& file, const std::string& expression, const Options& options,
         Output& output) {
  return Run(output, [&](Output& o) {
    TTzDbf t("svx");
    Open(t, file, options.all, !options.order.empty(), o);
    ApplyOrderAndFilter(t, options.order, options.filter);
    t.DisableControls();
    for (t.GoTop(); !t.dEOF(); t.Skip(1)) o.Out(t.Evaluate(expression) + "\n");
    t.EnableControls();
    return 0;
  });
}

int Find(const std::string& file, const std::string& key, const Options& options, Output& output) {
  return Run(output, [&](Output& o) {
    TTzDbf t("svx");
    // Find always requires the index to open, whatever the options.
    Open(t, file, options.all, true, o);
    ApplyOrderAndFilter(t, options.order, options.filter);
    const bool found = t.Find(key);
    o.Out(found ? "found: record " + std::to_string(t.RecNo()) + "\n" : "not found: end of file\n");
    // A miss answers kNotFoundOrFailed rather than 0.
    return found ? 0 : kNotFoundOrFailed;
  });
}

int BuildIndex(const std::string& file, const std::vector<std::string>& index_list, Output& output) {
  return Run(output, [&](Output& o) {
    // BuildIndex does not go through Open: its open is not wrapped in ErrorCheckingOff, and with
    // CreateIndex set to ciAlways the index is built from index_list as the table is activated.
    RequireFile(file);
    TTzDbf t("svx");
    t.TableLanguage = tlOem;
    t.HideDeletedRecs = true;
    t.AutoFixRecCount = true;
    t.CreateIfNotFound = false;
    t.CreateIndex = ciAlways;
    t.SetIndexList(index_list);
    t.SetExclusive(true);
    t.SetDbfFileName(file);
    t.SetActive(true);
    Tags(t, o);
    return 0;
  });
}

int Check(const std::string& file, Output& output) {
  return Run(output, [&](Output& o) {
    TTzDbf t("svx");
    // Deleted records are made visible and the index is required.
    Open(t, file, true, true, o);
    WorkArea& a = AreaOf(t);
    if (a.index == nullptr) {
      // A flagged index that is gone or unreadable is a finding, not a pass.
      if (ProductionIndexFlag(a)) {
        o.Out("The table's production index is missing or cannot be read: nothing was checked.\n");
        return 1;
      }
      o.Out("No production index: nothing to check.\n");
      return 0;
    }
    std::vector<std::string> problems;
    // CheckIndexStructure can both answer false and collect problems; either counts as failure, so
    // false with an empty list still fails, as "0 problems".
    const bool ok = CheckIndexStructure(a, &problems);
    for (const std::string& p : problems) o.Out(p + "\n");
    if (!ok || !problems.empty()) {
      o.Out("FAILED: " + Plural(problems.size(), "problem") + " in " + a.index->file_name + "\n");
      return kNotFoundOrFailed;
    }
    o.Out("OK: " + std::to_string(a.index->tags.size()) + " tags agree with " +
          std::to_string(a.record_count) + " records\n");
    return 0;
  });
}

bool IndexListOf(const std::vector<std::string>& definitions, std::vector<std::string>& index_list,
                 std::string& bad) {
  // "NAME,D,U,key;FOR x" becomes "NAME,D,U,key" and "FOR x"; the head needs at least three commas,
  // so a key containing commas still passes.
  for (const std::string& def : definitions) {
    const size_t semicolon = def.find(';');
    const std::string head = def.substr(0, semicolon);
    if (std::count(head.begin(), head.end(), ',') < 3) {
      bad = def;
      // Pairs pushed for earlier definitions stay in index_list.
      return false;
    }
    index_list.push_back(head);
    // Each definition adds exactly two lines, the second empty when there is no ';'.
    index_list.push_back(semicolon == std::string::npos ? std::string() : def.substr(semicolon + 1));
  }
  return true;
}

}  // namespace sv::inspect
