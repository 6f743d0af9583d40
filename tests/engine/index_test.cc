// Index tags on real tables: building, opening, order selection, Find, the
// record commands in key order, key maintenance, and damaged index files.
#include "engine/index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>

#include "engine/dates.h"
#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/hooks.h"
#include "engine/index_check.h"
#include "engine/mdx_format.h"
#include "engine/work_area.h"
#include "support/codepage.h"
#include "testlib/error_capture.h"
#include "testlib/engine_fixture.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

using svtest::ErrorCapture;
using svtest::ReadBytes;
using svtest::TempDir;
using svtest::WriteBytes;

// Fields: 1 t_company C12, 2 t_color C8, 3 t_red N3, 4 t_date D, 5 t_name C10.
const std::vector<DbfFieldSpec> kThreads = {{"t_company", 'C', 12, 0},
                                            {"t_color", 'C', 8, 0},
                                            {"t_red", 'N', 3, 0},
                                            {"t_date", 'D', 8, 0},
                                            {"t_name", 'C', 10, 0}};

// One row to append to the kThreads table, with its members in the table's field order (company,
// color, red, date, name); fields left out stay blank or zero, and kBlankDate stands for an empty
// date.
struct Thread {
  Thread(std::string c = "", std::string col = "", int r = 0, double d = kBlankDate, std::string n = "")
      : company(std::move(c)), color(std::move(col)), red(r), day(d), name(std::move(n)) {}
  std::string company;
  std::string color;
  int red;
  double day;
  std::string name;
};

// Writes every member of t into the current record buffer of the selected area; the caller clears
// the buffer first and appends or replaces afterwards.
void SetFields(const Thread& t) {
  WorkArea& a = *CurrentArea();
  fv::SetText(a, 1, t.company);
  fv::SetText(a, 2, t.color);
  fv::SetNumber(a, 3, t.red);
  // A blank date is written as empty text; any other day number goes through DtoC, so it is stored
  // as the same text Find is later given for dates.
  fv::SetText(a, 4, t.day == kBlankDate ? std::string() : DtoC(t.day));
  fv::SetText(a, 5, t.name);
}

// Each test gets a fresh temporary folder and builds its table in area 1; tags built here are
// opened from the table's production index, named after the table with an .MDX extension.
class IndexTest : public svtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The date form is set before any test and set back only after the base teardown, so the
    // second flag is true for everything each test does.
    SetDateForm(DateForm{0, true});
  }
  void TearDown() override {
    EngineTest::TearDown();
    SetDateForm(DateForm{0, false});
  }

  // Creates and opens the table in area 1 with the given records.
  void OpenThreads(const std::vector<Thread>& rows, const std::string& file = "threads.svx") {
    // The table lives in the fixture's temporary folder and its path is kept, because IndexPath
    // and later reopenings derive from it.
    table_ = dir_.File(file);
    ASSERT_TRUE(CreateDBF(table_, kThreads));
    Select(1);
    ASSERT_TRUE(Use(table_ + " EXCLUSIVE"));
    for (const Thread& t : rows) {
      ClearRecord();
      SetFields(t);
      Append();
    }
  }

  // MakeIndex writes the tags to the default index file but leaves it closed; SetIndexTo("") then
  // opens that file, so a true result means the tags were both written and accepted on opening.
  bool Build(const std::vector<TagDefinition>& defs) {
    if (!MakeIndex(defs, "")) return false;
    return SetIndexTo("");
  }
  // Drops the last four characters (the ".svx" extension) and adds ".MDX", e.g. ".../threads.svx"
  // becomes ".../threads.MDX"; a table name without a four-character extension would give a wrong
  // path.
  std::string IndexPath() const { return table_.substr(0, table_.size() - 4) + ".MDX"; }

  // Lists record numbers from GoTop until end of file, so the result follows the current order and
  // leaves the area at end of file.
  static std::vector<int32_t> Walk() {
    std::vector<int32_t> out;
    GoTop();
    while (!dEOF()) {
      out.push_back(RecNo());
      Skip(1);
    }
    return out;
  }
  // Walks from GoBottom towards the top and stops on beginning of file, then reverses the list so
  // it can be compared directly with Walk's forward order.
  static std::vector<int32_t> WalkBack() {
    std::vector<int32_t> out;
    GoBottom();
    while (!dEOF()) {
      out.push_back(RecNo());
      Skip(-1);
      if (dBOF()) break;
    }
    std::reverse(out.begin(), out.end());
    return out;
  }
  // Returns the company field of the current record as stored, with its trailing blanks.
  static std::string Company() { return std::string(fv::Text(*CurrentArea(), 1)); }

  TempDir dir_;
  std::string table_;
};

// Two DMC rows and two MADEIRA rows share a company, and one row has a blank date, so ties and
// empty keys are both exercised; only records 2, 4, 5 and 6 have t_red above 10.
const std::vector<Thread> kSample = {
    {"MADEIRA", "1000", 5, 2451545, "a"},  {"DMC", "321", 200, 2451540, "b"},
    {"MADEIRA", "0999", 0, kBlankDate, "c"}, {"ANCHOR", "12", 17, 2451600, "d"},
    {"DMC", "321", 99, 2451545, "e"},      {"MADEIRAX", "1", 255, 2451000, "f"},
};

// The definition fields are name, key, FOR condition, descending and unique; the lower-case first
// name shows that tag names are stored in upper case.
const std::vector<TagDefinition> kSampleTags = {
    {"mncomp", "t_company", "", false, false},
    {"MNCOCOL", "t_company + t_color", "", false, false},
    {"MNRED", "str(t_red)", "", false, false},
    {"REDN", "t_red", "", true, false},
    {"DAY", "t_date", "", false, false},
    {"MNALL", "t_company + t_color + t_name", "t_red > 10", false, false},
};

TEST_F(IndexTest, BuildOpensInTheFirstTagOrderAndWalksEveryOrder) {
  ErrorCapture errors;
  OpenThreads(kSample);
  ASSERT_TRUE(Build(kSampleTags));
  // Opening the index selects the first tag and moves to its first key, which is why the area sits
  // on record 4 rather than record 1.
  EXPECT_EQ(CurrentOrder(), 1);
  EXPECT_EQ(RecNo(), 4);  // ANCHOR comes first
  struct Case {
    int order;
    std::vector<int32_t> records;
  } cases[] = {
      {1, {4, 2, 5, 1, 3, 6}},   // equal companies in record order
      {2, {4, 2, 5, 3, 1, 6}},
      {3, {3, 1, 4, 5, 2, 6}},   // str(t_red): "  0", "  5", " 17", ...
      {4, {6, 2, 5, 4, 1, 3}},   // numeric, descending
      {5, {6, 2, 1, 5, 4, 3}},   // dates, the blank one last
      {6, {4, 2, 5, 6}},         // FOR t_red > 10
      {0, {1, 2, 3, 4, 5, 6}},
  };
  // Orders are visited in sequence on the same area, and order 0 comes last, so natural order is
  // checked after all the tag orders.
  for (const Case& c : cases) {
    SetOrderTo(c.order);
    EXPECT_EQ(CurrentOrder(), c.order);
    EXPECT_EQ(Walk(), c.records) << "order " << c.order;
    // The backward walk is checked only for tag orders.
    if (c.order > 0) {
      EXPECT_EQ(WalkBack(), c.records) << "order " << c.order;
    }
  }
  // Tags are found by name without regard to case, and the sixth tag gives order 6.
  SetOrderToTag("mnall");
  EXPECT_EQ(CurrentOrder(), 6);
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckIndexStructure(*CurrentArea(), &problems)) << problems.front();
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadIndexTagList("", &lines));
  // Two lines per tag: "NAME,descending,unique,key" and then the FOR condition, blank when there
  // is none; six tags give 12 lines, and REDN's tag line sits at index 6.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "MNCOMP,F,F,t_company");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[6], "REDN,T,F,t_red");
  EXPECT_EQ(lines[10], "MNALL,F,F,t_company + t_color + t_name");
  EXPECT_EQ(lines[11], "t_red > 10");
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

// Reads the raw index file and checks byte offsets: the file header, the 32-byte tag entries
// starting at offset 544, and each tag's header and root node, whose positions are counted in
// 512-byte blocks.
TEST_F(IndexTest, WrittenFileFollowsTheLayout) {
  OpenThreads(kSample);
  ASSERT_TRUE(MakeIndex(kSampleTags, ""));
  std::vector<uint8_t> b = ReadBytes(IndexPath());
  // At least the file header plus 2048 bytes per tag, a 1024-byte leaf and a 1024-byte header for
  // each of the six tags.
  ASSERT_GE(b.size(), 2048u + 6 * 2048u);
  EXPECT_EQ(b.size() % 1024, 0u);
  // The file header names the table in upper case without its extension, as a NUL-terminated
  // string.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4])), "THREADS");
  EXPECT_EQ(b[28], 6);
  // Each tag: its tree (one leaf here) and then its header.
  const uint8_t* e2 = &b[512 + 64];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e2 + 4)), "MNCOCOL");
  EXPECT_EQ(e2[19], 2);
  EXPECT_EQ(e2[20], 'C');
  // The first four bytes of a tag entry give its header's block number; multiplying by 512 gives
  // the byte offset.
  const uint8_t* h = &b[mdx::Get32(e2) * 512];
  EXPECT_EQ(h[8], 0x10);
  EXPECT_EQ(h[9], 'C');
  EXPECT_EQ(mdx::Get16(h + 12), 20);
  // Each key entry takes 24 bytes, a 4-byte record number plus the 20-byte key, so 1012 usable
  // node bytes hold 42 entries.
  EXPECT_EQ(mdx::Get16(h + 14), 1012 / 24);
  EXPECT_EQ(mdx::Get16(h + 18), 24);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 24)), "t_company + t_color");
  const uint8_t* root = &b[mdx::Get32(h) * 512];
  // The root's first two bytes count its keys: all six records fit in one node.
  EXPECT_EQ(mdx::Get16(root), 6);
  EXPECT_EQ(mdx::Get32(root + 8), 4u);  // ANCHOR's record
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(root + 12), 20), "ANCHOR      12      ");
  // The four bytes after the last entry are zero in a leaf; the numeric test below finds leaves
  // the same way.
  EXPECT_EQ(mdx::Get32(root + 8 + 6 * 24), 0u);  // a leaf
  const uint8_t* e4 = &b[512 + 128];
  const uint8_t* h4 = &b[mdx::Get32(e4) * 512];
  EXPECT_EQ(h4[8], 0x18);  // descending
  EXPECT_EQ(h4[9], 'N');
  EXPECT_EQ(mdx::Get16(h4 + 12), 12);
  const uint8_t* e5 = &b[512 + 160];
  const uint8_t* h5 = &b[mdx::Get32(e5) * 512];
  EXPECT_EQ(mdx::Get16(h5 + 16), 1);  // dates
  const uint8_t* h6 = &b[mdx::Get32(&b[512 + 192]) * 512];
  EXPECT_EQ(h6[245], 1);
  EXPECT_EQ(h6[246], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h6 + 762)), "t_red > 10");
  // The next free block is the end of the file.
  EXPECT_EQ(mdx::Get32(&b[32]) * 512, b.size());
}

// Keys that compare equal are kept in record-number order, but a newly appended record with an
// equal key goes in front of them.
TEST_F(IndexTest, EqualKeysKeepRecordOrderAndAnAppendedOneGoesFirst) {
  ErrorCapture errors;
  OpenThreads({{"DMC", "1", 1}, {"MADEIRA", "2", 2}, {"DMC", "1", 3}, {"DMC", "1", 4}});
  ASSERT_TRUE(Build({{"MNCOCOL", "t_company + t_color", "", false, false}}));
  EXPECT_EQ(Walk(), (std::vector<int32_t>{1, 3, 4, 2}));
  ClearRecord();
  SetFields({"DMC", "1", 5});
  Append();
  // After Append the area stays in index order, so the next Skip goes on from the new record's
  // place in the key order.
  EXPECT_EQ(RecNo(), 5);
  Skip(1);
  EXPECT_EQ(RecNo(), 1);  // key order goes on from the new record
  EXPECT_EQ(Walk(), (std::vector<int32_t>{5, 1, 3, 4, 2}));
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

// A failed Find leaves the area at end of file, with the record number one past the last record (7
// for six records).
TEST_F(IndexTest, FindMatchesPrefixesNumbersAndDates) {
  ErrorCapture errors;
  OpenThreads(kSample);
  ASSERT_TRUE(Build(kSampleTags));
  struct Case {
    int order;
    std::string text;
    bool found;
    int32_t record;
  } cases[] = {
      {1, "MADEIRA", true, 1},
      {1, "MAD", true, 1},
      {1, "MADEIRAX", true, 6},
      {1, "MADEIRA ", true, 1},        // trailing blanks count
      {1, "MADEIRAXY", false, 7},
      {1, "ZZZ", false, 7},            // beyond every key
      {1, "A", true, 4},
      {2, "DMC         321     TOOLONG", true, 2},  // compared over 20 characters
      {4, "99", true, 5},
      {4, "98", false, 7},
      {5, DtoC(2451545), true, 1},
      {5, DtoC(2451546), false, 7},
  };
  // Every case selects its order first, since Find searches the current order's tag.
  for (const Case& c : cases) {
    SetOrderTo(c.order);
    EXPECT_EQ(Find(c.text), c.found) << c.text;
    EXPECT_EQ(RecNo(), c.record) << c.text;
    EXPECT_EQ(dEOF(), !c.found) << c.text;
  }
  // Deleted records are passed over while hidden.
  SetOrderTo(1);
  // Deleting record 1 leaves record 3 as the first MADEIRA key that Find stops on.
  Go(1);
  DeleteRec();
  EXPECT_TRUE(Find("MADEIRA"));
  EXPECT_EQ(RecNo(), 3);
  // Find with empty text is expected to fail even though it would prefix every key.
  EXPECT_FALSE(Find(""));
  EXPECT_TRUE(errors.empty()) << errors.last().detail;

  // Find in natural order fails with code 254 and does not move the record pointer, which stays on
  // record 2.
  Go(2);
  SetOrderTo(0);
  EXPECT_FALSE(Find("DMC"));
  EXPECT_EQ(errors.last().code, 254);
  EXPECT_EQ(errors.last().detail, "Cannot use Find() with index order 0 (natural order) [Find]");
  EXPECT_EQ(RecNo(), 2);
}

// The first block lets errors be captured; the second turns error checking off, where some calls
// throw ETableError instead.
TEST_F(IndexTest, OrderSelectionAndItsErrors) {
  OpenThreads(kSample);
  ASSERT_TRUE(Build(kSampleTags));
  {
    ErrorCapture errors;
    Go(5);
    SetOrderTo(0);
    EXPECT_EQ(RecNo(), 5);
    EXPECT_EQ(CurrentOrder(), 0);
    Skip(1);
    EXPECT_EQ(RecNo(), 6);
    SetOrderTo(2);
    Go(5);
    Skip(1);
    EXPECT_EQ(RecNo(), 3);  // DMC 321 (5) is followed by MADEIRA 0999 (3)
    // There are only six tags, so order 7 is refused with code 220 and the previous order 2 stays
    // selected.
    SetOrderTo(7);
    EXPECT_EQ(errors.last().code, 220);
    EXPECT_EQ(errors.last().detail, "Invalid Index Order Specified: SET_ORDER_TO. [Set_Order_To(7)] (DBF=" +
                                        CurrentArea()->file_name + ")");
    EXPECT_EQ(CurrentOrder(), 2);
  }
  {
    // With checking off, SetOrderTo keeps the code; SetOrderToTag raises.
    ErrorCheckingOff off;
    // With checking off, an invalid order number only sets the last error code, while an unknown
    // tag name raises an exception carrying the full error text.
    SetOrderTo(9);
    EXPECT_EQ(LastErrorCode(), 220);
    try {
      SetOrderToTag("nosuchtag");
      ADD_FAILURE() << "no exception";
    } catch (const ETableError& e) {
      EXPECT_EQ(std::string(e.what()),
                FullErrorText(220, "Invalid Index Order Specified: SET_ORDER_TO. [SetOrderToTag(nosuchtag)] (DBF=" +
                                       CurrentArea()->file_name + ")"));
    }
    // With the index closed no order is left, so Find raises code 221.
    CloseIndex(*CurrentArea());
    EXPECT_THROW(Find("X"), ETableError);
    EXPECT_EQ(LastErrorCode(), 221);
  }
}

// Every case is built on the one-record table, so key lengths are measured on record 1, whose name
// is blank.
TEST_F(IndexTest, TagBuildErrors) {
  OpenThreads({{"DMC", "1", 1}});
  struct Case {
    TagDefinition def;
    int code;
    std::string detail;
  } cases[] = {
      {{"LONG", "t_company+t_company+t_company+t_company+t_company+t_company+t_company+t_company+t_name", "", false, false},
       266, "Incorrect key length: Must be 1 to 100. [AddIndexTag()]"},
      {{"EMPTY", "trim(t_name)", "", false, false}, 266, "Incorrect key length: Must be 1 to 100. [AddIndexTag()]"},
      {{"HUGE", std::string(221, 'x'), "", false, false}, 300, "Expression length exceeds 100 bytes [AddIndexTag()]"},
      {{"LOGIC", "t_red > 1", "", false, false}, 254, "Wrong parser return type [AddIndexTag()]"},
      {{"BADFOR", "t_company", "t_red + 1", false, false}, 362, "Invalid FOR expression for BADFOR [AddIndexTag()]"},
  };
  // GoTop puts the area on record 1 before each build, so the key expression has a record to be
  // evaluated against.
  for (const Case& c : cases) {
    ErrorCapture errors;
    GoTop();
    EXPECT_FALSE(MakeIndex({c.def}, "")) << c.def.name;
    ASSERT_FALSE(errors.errors().empty()) << c.def.name;
    EXPECT_EQ(errors.last().code, c.code) << c.def.name;
    EXPECT_EQ(errors.last().detail, c.detail) << c.def.name;
  }
}

// The second "A" (record 3) is left out of the unique tag, while the tag line shows unique as T.
TEST_F(IndexTest, UniqueTagKeepsTheFirstRecordOfEachKey) {
  ErrorCapture errors;
  OpenThreads({{"A"}, {"B"}, {"A"}});
  ASSERT_TRUE(Build({{"U", "t_company", "", false, true}}));
  EXPECT_EQ(Walk(), (std::vector<int32_t>{1, 2}));
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadIndexTagList("", &lines));
  EXPECT_EQ(lines[0], "U,F,T,t_company");
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

// On an empty table the opened tag leaves the area at end of file, and every positioning hook
// reports record 1 with both ends reached.
TEST_F(IndexTest, EmptyTableOpensAtEndOfFile) {
  ErrorCapture errors;
  OpenThreads({});
  ASSERT_TRUE(Build({{"MNCOMP", "t_company", "", false, false}}));
  EXPECT_TRUE(dEOF());
  WorkArea& a = *CurrentArea();
  EXPECT_EQ(IdxHooks().first(a), 1);
  EXPECT_EQ(IdxHooks().last(a), 1);
  EXPECT_TRUE(IdxHooks().at_end(a));
  EXPECT_TRUE(IdxHooks().at_start(a));
  ClearRecord();
  SetFields({"DMC"});
  Append();
  EXPECT_EQ(Walk(), (std::vector<int32_t>{1}));
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

// The table is created in the OEM code page, so field text passed in the ANSI code page is
// converted for both stored keys and Find text, and read back converted again.
TEST_F(IndexTest, OemTableKeysAreStoredInTheOemCodePage) {
  ErrorCapture errors;
  // The literal is split after "\xDC" so the following "LLER" is not read as more hex digits.
  const std::string mueller = "M\xDC" "LLER";  // Ü in the ANSI code page
  OpenThreads({{"MZ"}, {mueller}, {"MA"}});
  ASSERT_TRUE(Build({{"MNCOMP", "t_company", "", false, false}}));
  EXPECT_EQ(Walk(), (std::vector<int32_t>{3, 1, 2}));  // OEM Ü (0x9A) sorts after Z
  EXPECT_TRUE(Find("M\xDC"));
  EXPECT_EQ(RecNo(), 2);
  EXPECT_EQ(Company().substr(0, 6), mueller);
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckIndexStructure(*CurrentArea(), &problems)) << problems.front();
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

// One build gathers every tag in a single pass, and a key that only joins
// character fields is copied from the record instead of evaluated; the check
// evaluates every key again, so any difference between the two shows.
TEST_F(IndexTest, KeysCopiedFromTheRecordMatchTheEvaluatedKeys) {
  ErrorCapture errors;
  OpenThreads({{"MZ", "2", 5, kBlankDate, "N1"},
               {"M\xDCLLER", "10", 7, kBlankDate, "N2"},
               {"MA", "2", 9, kBlankDate, "N3"},
               {"ZERO", "1", 3, kBlankDate, "N4"},
               {"MA", "1", 1, kBlankDate, "N5"}});
  // Closes the table so its file can be edited on disk and reopened.
  Use("");
  // A zero byte in the middle of a company, as a damaged file may hold: the
  // key's text ends there and blanks follow.
  std::vector<uint8_t> bytes = ReadBytes(table_);
  // The table header length is in bytes 8–9 and the record length in bytes 10–11; the two locate
  // any record's bytes.
  const size_t header = mdx::Get16(&bytes[8]);
  const size_t record = mdx::Get16(&bytes[10]);
  // Record 4 starts at header + 3 * record; the +1 skips the deletion flag and the +2 lands on the
  // third byte of t_company, so "ZERO" is read as "ZE".
  bytes[header + 3 * record + 1 + 2] = 0;
  WriteBytes(table_, bytes);
  ASSERT_TRUE(Use(table_ + " EXCLUSIVE"));

  // The copied keys (COCOL, NESTED, DESC, UNIQ and FOR) and the evaluated one (RED) are built
  // together; the orders checked next are 1 and 2 (copied keys), 4 (descending), 5 (unique) and 6
  // (FOR).
  ASSERT_TRUE(Build({{"COCOL", "t_company + t_color", "", false, false},
                     {"NESTED", "t_company + (t_color + t_name)", "", false, false},
                     {"RED", "str(t_red)", "", false, false},
                     {"DESC", "t_company", "", true, false},
                     {"UNIQ", "t_company", "", false, true},
                     {"FOR", "t_color + t_company", "t_red > 2", false, false}}));
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckIndexStructure(*CurrentArea(), &problems)) << problems.front();
  // The OEM \x9A (the ANSI \xDC) sorts after Z; record 4's company is "ZE".
  EXPECT_EQ(Walk(), (std::vector<int32_t>{5, 3, 1, 2, 4}));
  // NESTED gives the same order as COCOL, showing that the brackets change nothing in a key made
  // only of joined character fields.
  SetOrderTo(2);
  EXPECT_EQ(Walk(), (std::vector<int32_t>{5, 3, 1, 2, 4}));
  SetOrderTo(4);
  EXPECT_EQ(Walk(), (std::vector<int32_t>{4, 2, 1, 3, 5}));
  SetOrderTo(5);
  EXPECT_EQ(Walk(), (std::vector<int32_t>{3, 1, 2, 4}));
  SetOrderTo(6);
  EXPECT_EQ(Walk(), (std::vector<int32_t>{4, 2, 3, 1}));
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

// 600 appends, cycling 37 companies, grow the tags beyond one node, and the Replace moves record 3
// to the end of the company order before the order is recorded and compared after reopening.
TEST_F(IndexTest, ChangesSurviveClosingAndReopening) {
  ErrorCapture errors;
  OpenThreads(kSample);
  ASSERT_TRUE(Build(kSampleTags));
  for (int i = 0; i < 600; ++i) {
    ClearRecord();
    SetFields({"C" + std::to_string(i % 37), std::to_string(i), i % 256, 2451000.0 + i % 90, "n"});
    Append();
  }
  Go(3);
  fv::SetText(*CurrentArea(), 1, "ZEBRA");
  Replace();
  const std::vector<int32_t> before = Walk();
  // Use("") closes the table and its index; the reopened table gets its index through
  // SetIndexTo("") before the walk.
  ASSERT_TRUE(Use(""));
  ASSERT_TRUE(Use(table_ + " EXCLUSIVE"));
  ASSERT_TRUE(SetIndexTo(""));
  EXPECT_EQ(Walk(), before);
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckIndexStructure(*CurrentArea(), &problems)) << problems.front();
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

// After each write a flush ends, the index on disk is complete on its own (as
// a kill would leave it) and names the file's end as its next free block:
// other software allocates new nodes there.
TEST_F(IndexTest, AFlushLeavesACompleteIndexWhoseNextFreeBlockIsTheFileEnd) {
  ErrorCapture errors;
  OpenThreads(kSample);
  ASSERT_TRUE(Build(kSampleTags));
  int serial = 0;
  // Appends n rows whose values come from a running serial shared across cases, so every call adds
  // new distinct colors and spreads companies, reds and dates.
  auto append = [&serial](int n) {
    for (int i = 0; i < n; ++i, ++serial) {
      ClearRecord();
      SetFields({"C" + std::to_string(serial % 37), std::to_string(serial), serial % 256,
                 2451000.0 + serial % 90, "n"});
      Append();
    }
  };
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"tag creation", [] {}},
      {"appends within a node", [&] { append(3); }},
      {"appends that split nodes", [&] { append(400); }},
      {"replace", [] {
         Go(5);
         fv::SetText(*CurrentArea(), 1, "ZEBRA");
         Replace();
       }},
      {"reindex", [] { ASSERT_TRUE(Reindex()); }},
      {"pack", [] {
         Go(2);
         DeleteRec();
         ASSERT_TRUE(Pack());
       }},
  };
  // The cases run one after another on the same table, so each change is made on top of all
  // earlier ones.
  for (const Case& c : cases) {
    c.change();
    FlushDbf();
    const std::vector<uint8_t> mdx_bytes = ReadBytes(IndexPath());
    // The next free block, stored at byte 32 in 512-byte units, must times 512 equal the file size
    // after each flush.
    EXPECT_EQ(mdx::Get32(&mdx_bytes[32]) * 512, mdx_bytes.size()) << c.what;

    // The copied table and index are given the names threads.svx and threads.MDX, so
    // SetIndexTo("") finds the copied index by the table's name.
    TempDir copy;
    WriteBytes(copy.File("threads.svx"), ReadBytes(table_));
    WriteBytes(copy.File("threads.MDX"), mdx_bytes);
    // The copy is opened in area 2 under its own alias while area 1 stays open, then closed before
    // returning to area 1 for the next case.
    Select(2);
    ASSERT_TRUE(Use(copy.File("threads.svx") + " EXCLUSIVE ALIAS COPY")) << c.what;
    ASSERT_TRUE(SetIndexTo("")) << c.what;
    std::vector<std::string> problems;
    EXPECT_TRUE(CheckIndexStructure(*CurrentArea(), &problems)) << c.what << ": " << problems.front();
    ASSERT_TRUE(Use(""));
    Select(1);
  }
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

// Other software stores a number's true digit count in its key where this
// engine stores at least 10; the check reads both as the same number.
TEST_F(IndexTest, TheCheckComparesNumericKeysByTheNumberTheyEncode) {
  ErrorCapture errors;
  std::vector<Thread> rows;
  // Reds are multiples of 37 modulo 256 with every third one negative, giving keys with many
  // different digit counts.
  for (int i = 0; i < 300; ++i) rows.push_back({"C", std::to_string(i), (i * 37) % 256 * (i % 3 == 0 ? -1 : 1)});
  OpenThreads(rows);
  ASSERT_TRUE(MakeIndex({{"RED", "t_red", "", false, false}}, ""));
  std::vector<uint8_t> bytes = ReadBytes(IndexPath());
  // Offset 544 is the first tag entry, whose first four bytes give the tag header's block.
  const uint32_t header_block = mdx::Get32(&bytes[544]);
  const int elen = mdx::Get16(&bytes[header_block * 512 + 18]);
  uint8_t* first_leaf_key = nullptr;
  // Walks every 1024-byte node after the 2048-byte file header, skipping the tag header, and
  // visits each entry's key.
  for (size_t at = 2048; at + 1024 <= bytes.size(); at += 1024) {
    if (at == header_block * 512) continue;
    uint8_t* node = &bytes[at];
    for (int i = 0; i < mdx::Get16(node); ++i) {
      uint8_t* key = node + 8 + i * elen + 4;
      int digits = 0;
      for (int d = 0; d < 20; ++d) {
        // Digits sit two to a byte from key[2], high nibble first; digits ends as the position of
        // the last nonzero digit, e.g. nibbles 1, 2, 0, 0 … give 2.
        if ((key[2 + d / 2] >> (d % 2 == 0 ? 4 : 0) & 0xF) != 0) digits = d + 1;
      }
      // Rewrites bits 2 to 6 of key[1] with that count, keeping bits 0, 1 and 7.
      key[1] = static_cast<uint8_t>((key[1] & 0x83) | digits << 2);
      // A node whose pointer after its last entry is zero is a leaf; the first key of the first
      // leaf seen is kept for the second part.
      if (first_leaf_key == nullptr && mdx::Get32(node + 8 + mdx::Get16(node) * elen) == 0) first_leaf_key = key;
    }
  }
  WriteBytes(IndexPath(), bytes);
  ASSERT_TRUE(SetIndexTo(""));
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckIndexStructure(*CurrentArea(), &problems)) << problems.front();
  CloseIndex(*CurrentArea());

  // A key that encodes another number is still found.
  ASSERT_NE(first_leaf_key, nullptr);
  // Flipping one bit of the first digit byte changes the number the key encodes while the record
  // it points to stays the same.
  first_leaf_key[2] ^= 0x10;
  WriteBytes(IndexPath(), bytes);
  ASSERT_TRUE(SetIndexTo(""));
  problems.clear();
  EXPECT_FALSE(CheckIndexStructure(*CurrentArea(), &problems));
  EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
    return p.find("is filed under another key") != std::string::npos;
  }));
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

// Pack renumbers the four surviving records 1 to 4 and rebuilds every tag, keeping MNRED selected.
TEST_F(IndexTest, PackAndZapRebuildTheTagsAndKeepTheOrder) {
  ErrorCapture errors;
  OpenThreads(kSample);
  ASSERT_TRUE(Build(kSampleTags));
  SetOrderToTag("MNRED");
  Go(1);
  DeleteRec();
  Go(4);
  DeleteRec();
  // Originals 2, 3, 5 and 6 become 1 to 4; their str(t_red) keys "200", "  0", " 99" and "255"
  // sort as 2, 3, 1, 4.
  ASSERT_TRUE(Pack());
  EXPECT_EQ(CurrentOrder(), 3);
  EXPECT_EQ(RecNo(), 1);
  // Left: DMC 200, MADEIRA 0, DMC 99, MADEIRAX 255.
  EXPECT_EQ(Walk(), (std::vector<int32_t>{2, 3, 1, 4}));
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckIndexStructure(*CurrentArea(), &problems)) << problems.front();
  // After Zap the tag order stays selected but every tag is empty, so GoTop lands at end of file
  // and Find fails.
  ASSERT_TRUE(Zap());
  EXPECT_EQ(CurrentOrder(), 3);
  GoTop();
  EXPECT_TRUE(dEOF());
  EXPECT_FALSE(Find("1"));
  EXPECT_TRUE(errors.empty()) << errors.last().detail;
}

// Each refusal leaves the table open without an index.
TEST_F(IndexTest, OpeningRefusals) {
  OpenThreads(kSample);
  {
    ErrorCheckingOff off;
    // A missing index file is reported with code 2 when checking is off.
    EXPECT_FALSE(SetIndexTo("nothere"));
    EXPECT_EQ(LastErrorCode(), 2);
  }
  // The .AND. tag is built, but its condition does not compile once its
  // blanks are gone.
  {
    ErrorCapture errors;
    ASSERT_TRUE(MakeIndex({{"AND", "t_company", "t_red > 1 .and. t_red < 100", false, false}}, ""));
    EXPECT_TRUE(errors.empty()) << errors.last().detail;
  }
  {
    ErrorCheckingOff off;
    try {
      SetIndexTo("");
      ADD_FAILURE() << "opened";
    } catch (const ETableError& e) {
      EXPECT_EQ(e.code(), 222);
    }
    // A refused open leaves the area with no index attached.
    EXPECT_EQ(CurrentArea()->index, nullptr);
  }
  // A tag whose key no longer fits the table's fields.
  {
    ErrorCapture errors;
    ASSERT_TRUE(MakeIndex({{"MNCOMP", "t_company", "", false, false}}, ""));
  }
  const std::string index = IndexPath();
  ASSERT_TRUE(Use(""));
  const std::string other = dir_.File("narrow.svx");
  ASSERT_TRUE(CreateDBF(other, {{"t_company", 'C', 10, 0}}));
  // Places the saved index next to the narrow table under its default name, so SetIndexTo("")
  // picks it up.
  WriteBytes(other.substr(0, other.size() - 4) + ".MDX", ReadBytes(index));
  ASSERT_TRUE(Use(other + " EXCLUSIVE"));
  {
    ErrorCapture errors;
    // The stored t_company key no longer fits the 10-character field, so opening fails with the
    // key length error, followed by more detail after the slash.
    EXPECT_FALSE(SetIndexTo(""));
    EXPECT_EQ(errors.last().code, 266);
    EXPECT_EQ(errors.last().detail.substr(0, 41), "Incorrect key length: Must be 1 to 100. /");
  }
}

// IndexSemaphoreName swaps the extension for "@S@"; IndexFileName trims blanks, keeps a given
// extension, adds ".MDX" otherwise and resolves bare names in the table's folder.
TEST_F(IndexTest, SemaphoreAndFileNames) {
  EXPECT_EQ(IndexSemaphoreName("/data/MNTHREAD.SVX"), "/data/MNTHREAD.@S@");
  OpenThreads({});
  WorkArea& a = *CurrentArea();
  const std::string folder = a.path.substr(0, a.path.find_last_of('/') + 1);
  EXPECT_EQ(IndexFileName(a, ""), folder + "threads.MDX");
  EXPECT_EQ(IndexFileName(a, " other "), folder + "other.MDX");
  EXPECT_EQ(IndexFileName(a, "other.idx"), folder + "other.idx");
  EXPECT_EQ(IndexFileName(a, "/x/other"), "/x/other.MDX");
  // Text outside quotes is upper-cased and its blanks dropped, while quoted text keeps its case
  // and blanks and single quotes become double quotes.
  EXPECT_EQ(NormaliseKeyExpression("t_company + 'a b' + \"C d\""), "T_COMPANY+\"a b\"+\"C d\"");
}

}  // namespace
}  // namespace sv
