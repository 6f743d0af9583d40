/*
 * Tests TTzDbf, a table component that, when its file is missing, creates it from DbfFields lines
 * ("name, type, length, decimals"), opens it in a work area under an alias taken from its Name,
 * and gives typed field access. Errors go through the engine's error handler: with a capture
 * installed the calls return, with none the program ends with the error code as its exit status.
 * Each test resets engine state on both sides. ProductionIndexTest adds IndexList tag pairs, and
 * writes records straight into the file so the index falls out of date, to show when each
 * CreateIndex mode rebuilds.
 */
#include "engine/table_component.h"

#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/work_area.h"
#include "support/files.h"
#include "testlib/error_capture.h"
#include "testlib/recording_view.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

using svtest::ErrorCapture;
using svtest::RecordingView;
using svtest::WarningCapture;

// Six fields, of which m_onhand is the only numeric one; it sits at zero-based position 4 in
// DataSet().Fields().
const std::vector<std::string> kStashFields = {
    "m_company, C, 12, 0", "m_type, C, 12, 0",  "m_name, C, 20, 0",
    "m_color, C, 8, 0",    "m_onhand, N, 4, 0", "m_location, C, 20, 0"};

class TableComponentTest : public ::testing::Test {
 protected:
  // Resetting before and after keeps work areas, handlers and switches from leaking from one test
  // into the next.
  void SetUp() override { ResetEngine(); }
  void TearDown() override { ResetEngine(); }

  // A stash component over a file in the temporary folder, opened.
  std::unique_ptr<TTzDbf> Stash(const std::string& name = "ownspool") {
    // All options are set before SetActive(true), which opens the file, or first creates it.
    auto t = std::make_unique<TTzDbf>(name);
    t->DbfFields = kStashFields;
    t->HideDeletedRecs = true;
    t->AutoFixRecCount = true;
    t->SetExclusive(true);
    t->SetDbfFileName(dir_.File(name + ".svx"));
    t->SetActive(true);
    return t;
  }

  // The record buffer is cleared first, so the fields not set here are stored blank.
  static void AddThread(TTzDbf& t, const std::string& company, const std::string& color,
                        int on_hand) {
    t.ClearRecord();
    t.SetCField("m_company", company);
    t.SetCField("m_color", color);
    t.SetLongField("m_onhand", on_hand);
    t.Append();
  }

  svtest::TempDir dir_;
};

TEST_F(TableComponentTest, CreatesTheMissingFileAndOpensItExclusively) {
  auto t = Stash();
  ASSERT_TRUE(t->Active());
  EXPECT_EQ(t->FieldCount(), 6);
  // Field() counts from 1 and returns the name upper-cased; DataSet().Fields() counts from 0 and
  // keeps the name as written.
  EXPECT_EQ(t->Field(6), "M_LOCATION");
  EXPECT_EQ(t->RecCount(), 0);
  EXPECT_TRUE(t->dEOF());
  WorkArea* a = Area(t->WorkAreaNumber());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->alias, "OWNSPOOL");
  EXPECT_TRUE(a->translate);
  ASSERT_EQ(t->DataSet().Fields().size(), 6u);
  EXPECT_EQ(t->DataSet().Fields()[4].name(), "m_onhand");
}

TEST_F(TableComponentTest, FieldDefinitionsAreCorrectedWithAWarning) {
  struct Case {
    std::string line;
    std::string warning;  // empty: none
    char type;
    int length, decimals;
  };
  // Date fields are forced to length 8, numeric width is capped at 20, decimals must stay below
  // the width (3,2 becomes 3,1), a lower-case type is upper-cased, and character length is capped
  // at 254 with decimals cleared. The warning repeats the line with its spaces removed.
  const Case cases[] = {
      {"r_date, D, 10, 0", "", 'D', 8, 0},
      {"n, N, 25, 0",
       "Invalid field definition for t: n,N,25,0. Will use corrected definition: n,N,20,0", 'N',
       20, 0},
      {"n, N, 3, 2",
       "Invalid field definition for t: n,N,3,2. Will use corrected definition: n,N,3,1", 'N', 3,
       1},
      {"c, c, 5, 0",
       "Invalid field definition for t: c,c,5,0. Will use corrected definition: c,C,5,0", 'C', 5,
       0},
      {"c, C, 300, 2",
       "Invalid field definition for t: c,C,300,2. Will use corrected definition: c,C,254,0", 'C',
       254, 0},
  };
  int i = 0;
  for (const Case& c : cases) {
    WarningCapture warnings;
    TTzDbf t("t");
    // The extra field "x" keeps the table valid beside the case under test, and i gives each case
    // its own file.
    t.DbfFields = {c.line, "x, C, 1, 0"};
    t.SetDbfFileName(dir_.File("corr" + std::to_string(i++) + ".dbf"));
    t.SetActive(true);
    ASSERT_TRUE(t.Active()) << c.line;
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.warnings.empty()) << c.line;
    } else {
      ASSERT_EQ(warnings.warnings.size(), 1u) << c.line;
      EXPECT_EQ(warnings.warnings[0], c.warning);
    }
    EXPECT_EQ(t.FieldType(1), c.type) << c.line;
    EXPECT_EQ(Area(t.WorkAreaNumber())->field(1).length, c.length) << c.line;
    EXPECT_EQ(t.FieldDec(1), c.decimals) << c.line;
  }
}

TEST_F(TableComponentTest, ALineWithoutThreeCommasCreatesNothingAndTheOpenEndsTheProgram) {
  std::string file = dir_.File("bad.dbf");
  // EXPECT_EXIT runs this in a child process. With no error handler, the failed open ends the
  // program with code 2, and the warning hook prints to stderr so the pattern can see the warning.
  auto open_bad = [&file] {
    SetErrorHandler(nullptr);
    SetWarningHook([](const std::string& text) { fprintf(stderr, "warning: %s\n", text.c_str()); });
    TTzDbf t("bad");
    t.DbfFields.push_back("a, C, 5, 0");
    t.DbfFields.push_back("b, C, 5");
    t.SetDbfFileName(file);
    t.SetActive(true);
  };
  EXPECT_EXIT(open_bad(), ::testing::ExitedWithCode(2),
              "warning: Could not create '" + file + "'(.|\n)*Error # 2 ");
  // Checked back in the parent process: the bad definition left no file behind.
  EXPECT_FALSE(FileExistsName(file));
}

TEST_F(TableComponentTest, TypedAccessConvertsAndChecksTheFieldKind) {
  TTzDbf t("typed");
  t.DbfFields = {"n, N, 3, 0", "c, C, 12, 0", "l, L, 1, 0", "f, N, 6, 2", "d, D, 8, 0"};
  t.SetDbfFileName(dir_.File("typed.dbf"));
  t.SetActive(true);
  t.ClearRecord();
  t.SetLongField("n", 7);
  t.SetCField("c", "DMC");
  t.SetLField("l", true);
  t.Append();
  // GetField returns the stored text as it is: numbers right-aligned, character fields padded to
  // 12, logical as "Y", a blank N(6,2) as "  0.00" and a blank date as "  /  /  ".
  EXPECT_EQ(t.GetField("n"), "  7");
  EXPECT_EQ(t.GetField("c"), "DMC         ");
  EXPECT_EQ(t.GetField("l"), "Y");
  EXPECT_EQ(t.GetField("f"), "  0.00");
  EXPECT_EQ(t.GetField("d"), "  /  /  ");
  EXPECT_EQ(t.GetLongField("N"), 7) << "names ignore letter case";
  t.SetCField("c", "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(t.GetField("c"), "ABCDEFGHIJKL") << "cut to the field";

  // With errors captured, a missing field gives an empty string and error 220 instead of ending
  // the program.
  ErrorCapture errors;
  EXPECT_EQ(t.GetField("nope"), "");
  EXPECT_EQ(errors.last().code, 220);
  EXPECT_EQ(errors.last().detail,
            "Field 'nope' not in '" + Area(t.WorkAreaNumber())->file_name + "' [GetField]");
  EXPECT_FALSE(t.GetLField("c"));
  EXPECT_EQ(errors.last().detail,
            "'GetLField()' expects field 'c' to be of type:\r\n'logical'.'c' actually is: "
            "'Character'");
  // SetLongField refuses a field with decimals, and the next check shows the value is left as it
  // was.
  t.SetLongField("f", 3);
  EXPECT_EQ(errors.last().detail,
            "'SetLongField()' expects field 'f' to be of type:\r\n'numeric, without "
            "decimals'.'f' actually is: 'Numeric, width: 6 decimals: 2'");
  EXPECT_EQ(t.GetField("f"), "  0.00") << "the setter changed nothing";
}

TEST_F(TableComponentTest, GetLongFieldOnACharacterFieldEndsTheProgram) {
  auto t = Stash();
  // With no handler, error 220 becomes the exit code; the parentheses are escaped because the
  // message is matched as a pattern.
  EXPECT_EXIT(
      {
        SetErrorHandler(nullptr);
        t->GetLongField("m_company");
      },
      ::testing::ExitedWithCode(220),
      "'GetLongField\\(\\)' expects field 'm_company' to be of type:\r\n'numeric, without "
      "decimals'.'m_company' actually is: 'Character'");
}

TEST_F(TableComponentTest, AnOperationOnAClosedTableEndsTheProgramEvenWithCheckingOff) {
  TTzDbf t("closed");
  // An exit status keeps only the low 8 bits, so 1103 & 0xFF = 79 is the code expected. The
  // message names the component and the method.
  EXPECT_EXIT(
      {
        SetErrorHandler(nullptr);
        SetErrorChecking(false);
        t.GoTop();
      },
      ::testing::ExitedWithCode(1103 & 0xFF), "Database is not open \\[closed.GoTop\\]");
}

TEST_F(TableComponentTest, NamesMustBeGivenAndUniqueInTheirFirstTenCharacters) {
  TTzDbf a("manthread1");
  TTzDbf b("other");
  WarningCapture warnings;
  // The first ten characters "MANTHREAD1" clash with a's name regardless of letter case, so the
  // name is refused with a warning and stays "other". A blank name is refused as well, while
  // "manthread2" differs in its tenth character and is accepted.
  b.SetName("MANTHREAD1xyz");
  EXPECT_EQ(b.Name(), "other");
  b.SetName("  ");
  EXPECT_EQ(b.Name(), "other");
  ASSERT_EQ(warnings.warnings.size(), 2u);
  EXPECT_EQ(warnings.warnings[0],
            "The first 10 characters of Name property\r\nmust be unique, since this part\r\nof "
            "the name is used as an ALIAS.");
  EXPECT_EQ(warnings.warnings[1], "This field cannot be left empty!");
  b.SetName("manthread2");
  EXPECT_EQ(b.Name(), "manthread2");
}

TEST_F(TableComponentTest, FieldNamesViewsCannotUseRaiseTheEngineException) {
  struct Case {
    std::vector<DbfFieldSpec> fields;
    std::string text;
  };
  // CreateDBF writes these names as given, but opening them through TTzDbf throws ETableError with
  // the text shown. The component must then be closed and leave no current area.
  const Case cases[] = {
      {{{"a-b", 'C', 3, 0}}, "Invalid field name 'a-b'"},
      {{{"1st", 'C', 3, 0}}, "Invalid field name '1st'"},
      {{{"x", 'C', 3, 0}, {"X", 'N', 3, 0}}, "Duplicate field name 'x'"},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string file = dir_.File("odd" + std::to_string(i++) + ".dbf");
    ASSERT_TRUE(CreateDBF(file, c.fields));
    TTzDbf t("odd");
    t.SetDbfFileName(file);
    try {
      t.SetActive(true);
      ADD_FAILURE() << c.text;
    } catch (const ETableError& e) {
      EXPECT_EQ(e.what(), c.text);
    }
    EXPECT_FALSE(t.IsOpen()) << "nothing is left half open";
    EXPECT_EQ(CurrentArea(), nullptr);
  }
}

TEST_F(TableComponentTest, ActiveIsRememberedUntilLoaded) {
  TTzDbf t("late");
  t.DbfFields = kStashFields;
  // While loading, SetActive only records the wish: Active() reports it, but the file is opened
  // only by Loaded().
  t.SetLoading();
  t.SetDbfFileName(dir_.File("late.dbf"));
  t.SetActive(true);
  EXPECT_TRUE(t.Active()) << "the remembered value before loading";
  EXPECT_FALSE(t.IsOpen());
  t.Loaded();
  EXPECT_TRUE(t.IsOpen());
  t.SetActive(false);
  EXPECT_FALSE(t.Active());
}

TEST_F(TableComponentTest, ANewFileNameReopensTheTable) {
  auto t = Stash("params");
  AddThread(*t, "OSTRA", "1", 1);
  std::string other = dir_.File("params.new");
  {
    TTzDbf maker("maker");
    maker.DbfFields = {"perc_limit, N, 3, 0"};
    maker.SetDbfFileName(other);
    maker.SetActive(true);
    maker.ClearRecord();
    maker.SetLongField("perc_limit", 12);
    maker.Append();
  }
  // Naming another file on an active component reopens it with that file's fields.
  t->SetDbfFileName(other);
  ASSERT_TRUE(t->Active());
  EXPECT_EQ(t->FieldCount(), 1);
  EXPECT_EQ(t->GetLongField("perc_limit"), 12);
  // A name without an extension gets ".DBF" added, and an empty name closes the table.
  t->SetDbfFileName(dir_.File("noext"));
  EXPECT_EQ(t->DbfFileName(), dir_.File("noext") + ".DBF");
  t->SetDbfFileName("");
  EXPECT_FALSE(t->Active());
}

TEST_F(TableComponentTest, SkipBackAtTheTopDoesNotResyncTheViews) {
  auto t = Stash();
  for (int i = 1; i <= 3; ++i) AddThread(*t, "OSTRA", std::to_string(i), i);
  RecordingView view(2);
  view.SetDataSource(t.get());
  t->GoTop();
  view.events.clear();
  // Skipping back from the first record tells the views nothing; skipping 5 past the end of three
  // records does.
  t->Skip(-1);
  EXPECT_TRUE(view.events.empty());
  t->Skip(5);
  EXPECT_FALSE(view.events.empty()) << "past the end the views are told";
}

TEST_F(TableComponentTest, EvaluateGivesTheExpressionAsText) {
  auto t = Stash();
  AddThread(*t, "OSTRA", "1001", 5);
  EXPECT_EQ(t->Evaluate("m_company + m_color"), "OSTRA       1001    ");
  // A numeric result comes back as 13-character text with two decimals: 5 * 2 = "        10.00".
  EXPECT_EQ(t->Evaluate("m_onhand * 2"), "        10.00");
  {
    ErrorCapture errors;
    // A syntax error yields an empty string, with the error caught by the capture.
    EXPECT_EQ(t->Evaluate("m_onhand +"), "");
  }
  t->Skip(1);
  // After skipping past the last record, a field reads as blanks of its full width.
  EXPECT_EQ(t->Evaluate("m_company"), std::string(12, ' ')) << "blank at the end";
}

TEST(TagDefinitionsTest, IndexListLinesAreReadInPairs) {
  // Lines are taken in pairs: a definition "name,flag,flag,expression", then a condition line. The
  // seventh line has no partner and is dropped, and names are cut to 10 characters.
  std::vector<TagDefinition> d =
      TagDefinitionsFrom({"MNCOMP,F,F,t_company", "", "MNALL,T,T,t_company + t_type", "t_red > 5",
                          "LONGERNAME12,F,T,x", "", "ODD,F,F,y"});
  ASSERT_EQ(d.size(), 3u) << "an odd last line is not a tag";
  EXPECT_EQ(d[0].name, "MNCOMP");
  EXPECT_EQ(d[0].expression, "t_company");
  EXPECT_FALSE(d[0].descending);
  EXPECT_FALSE(d[0].unique);
  EXPECT_TRUE(d[0].condition.empty());
  EXPECT_TRUE(d[1].descending);
  EXPECT_TRUE(d[1].unique);
  EXPECT_EQ(d[1].expression, "t_company + t_type");
  EXPECT_EQ(d[1].condition, "t_red > 5");
  EXPECT_EQ(d[2].name, "LONGERNAME");
}

class ProductionIndexTest : public TableComponentTest {
 protected:
  std::unique_ptr<TTzDbf> Indexed(TCreateIndex mode) {
    auto t = std::make_unique<TTzDbf>("ownspool");
    t->DbfFields = kStashFields;
    // Each tag is followed by an empty condition line; MCO, listed first, becomes order 1.
    t->SetIndexList({"MCO,F,F,m_company + m_color", "", "MCOLOR,F,F,m_color", ""});
    t->CreateIndex = mode;
    t->HideDeletedRecs = true;
    t->SetExclusive(true);
    t->SetDbfFileName(dir_.File("ownspool.svx"));
    t->SetActive(true);
    return t;
  }
  // Appends a record behind the index's back.
  void AppendUnindexed(const std::string& company, const std::string& color) {
    DbfTable t;
    ASSERT_TRUE(OpenDbf(t, dir_.File("ownspool.svx"), true));
    fv::SetText(t, 1, company);
    fv::SetText(t, 4, color);
    GatherRecord(t);
    ASSERT_TRUE(PutDbfRecord(t, t.record_count + 1));
    ASSERT_TRUE(CloseDbf(t));
  }
  // The index file takes the table's name with the extension MDX.
  std::string Mdx() const { return dir_.File("ownspool.MDX"); }
};

TEST_F(ProductionIndexTest, TheIndexIsBuiltAtOpenAndFollowsTheTags) {
  auto t = Indexed(ciAlways);
  ASSERT_TRUE(FileExistsName(Mdx()));
  EXPECT_TRUE(ProductionIndexFlag(*Area(t->WorkAreaNumber())));
  AddThread(*t, "OSTRA", "1002", 1);
  AddThread(*t, "MADEIRA", "1001", 2);
  AddThread(*t, "OSTRA", "1001", 3);
  EXPECT_EQ(t->CurrentOrder(), 1);
  std::vector<int> order;
  for (t->GoTop(); !t->dEOF(); t->Skip(1)) order.push_back(t->GetLongField("m_onhand"));
  // In MCO order (company + color): MADEIRA 1001 (2), OSTRA 1001 (3), OSTRA 1002 (1).
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
  // The key text is the company padded to 12 characters, followed by the color.
  EXPECT_TRUE(t->Find("OSTRA       1002"));
  EXPECT_EQ(t->GetLongField("m_onhand"), 1);
  EXPECT_FALSE(t->Find("SULKY"));
  EXPECT_TRUE(t->dEOF());
  // The tag is found despite its lower-case name, and becomes order 2.
  t->SetOrderToTag("mcolor");
  EXPECT_EQ(t->CurrentOrder(), 2);
  t->SetOrderTo(0);
  EXPECT_EQ(t->CurrentOrder(), 0);
}

TEST_F(ProductionIndexTest, FindAnswersTheFoundFlagThroughTheResync) {
  auto t = Indexed(ciAlways);
  for (int i = 1; i <= 30; ++i) AddThread(*t, "OSTRA", std::to_string(1000 + i), i);
  RecordingView view(10);
  view.SetDataSource(t.get());
  // With a 10-row view attached, Find still reports the hit and lands on record 15.
  EXPECT_TRUE(t->Find("OSTRA       1015"));
  EXPECT_EQ(t->GetLongField("m_onhand"), 15);
  EXPECT_FALSE(t->Find("OSTRA       2000"));
}

TEST_F(ProductionIndexTest, EachModeRebuildsWhenItShould) {
  { auto t = Indexed(ciAlways); }
  // The earlier scope closed the component, so this record exists in the table but not in the
  // index.
  AppendUnindexed("OSTRA", "1");
  {
    auto t = Indexed(ciNotFound);
    EXPECT_FALSE(t->Find("OSTRA")) << "ciNotFound opens the index as it is";
  }
  {
    auto t = Indexed(ciVerifyHeader);
    EXPECT_FALSE(t->Find("OSTRA")) << "the stored tags equal IndexList";
  }
  {
    auto t = Indexed(ciAlways);
    EXPECT_TRUE(t->Find("OSTRA")) << "ciAlways builds at every open";
  }
  AppendUnindexed("SULKY", "2");
  {
    auto t = std::make_unique<TTzDbf>("ownspool");
    // The tag list now differs from the stored one (MTY replaces MCOLOR), so ciVerifyHeader
    // rebuilds and SULKY is found.
    t->SetIndexList({"MCO,F,F,m_company + m_color", "", "MTY,F,F,m_type", ""});
    t->CreateIndex = ciVerifyHeader;
    t->SetDbfFileName(dir_.File("ownspool.svx"));
    t->SetActive(true);
    EXPECT_TRUE(t->Find("SULKY")) << "another tag list is built again";
  }
}

TEST_F(ProductionIndexTest, ADamagedIndexIsRebuiltSilentlyUnderNotFound) {
  { auto t = Indexed(ciAlways); AddThread(*t, "OSTRA", "7", 7); }
  // Three damages are tried: an empty file, every 7th byte from offset 512 XORed (chosen by cut ==
  // 100), and a file truncated to 3071 bytes. Each must be rebuilt with no error reported.
  for (size_t cut : {size_t{0}, size_t{100}, size_t{3071}}) {
    std::vector<uint8_t> b = svtest::ReadBytes(Mdx());
    if (cut == 100) {
      for (size_t i = 512; i < b.size(); i += 7) b[i] ^= 0x5A;
    } else {
      b.resize(cut);
    }
    svtest::WriteBytes(Mdx(), b);
    ErrorCapture errors;
    auto t = Indexed(ciNotFound);
    EXPECT_TRUE(errors.empty()) << cut;
    EXPECT_TRUE(t->Find("OSTRA")) << cut;
  }
}

TEST_F(ProductionIndexTest, ASemaphoreDatedTodayKeepsTheIndexAsItIs) {
  { auto t = Indexed(ciAlways); }
  AppendUnindexed("OSTRA", "1");
  // The empty semaphore file is written now, so it carries today's date. Even ciAlways then keeps
  // the index that lacks OSTRA.
  svtest::WriteBytes(dir_.File("ownspool.@S@"), {});
  {
    auto t = Indexed(ciAlways);
    EXPECT_FALSE(t->Find("OSTRA"));
  }
}

TEST_F(ProductionIndexTest, RefusingToMakeTheIndexClearsTheFlag) {
  auto t = std::make_unique<TTzDbf>("ownspool");
  t->DbfFields = kStashFields;
  t->SetIndexList({"MCO,F,F,m_company + m_color", ""});
  t->CreateIndex = ciAlways;
  std::vector<std::string> called;
  // The hook is given the index name and says no, so no MDX is written, the table's
  // production-index flag is cleared and the order stays 0.
  t->OnBeforeMakeIndex = [&called](TTzDbf*, const std::string& name, bool& can_make) {
    called.push_back(name);
    can_make = false;
  };
  t->SetDbfFileName(dir_.File("ownspool.svx"));
  t->SetActive(true);
  ASSERT_EQ(called.size(), 1u);
  EXPECT_FALSE(ProductionIndexFlag(*Area(t->WorkAreaNumber())));
  EXPECT_FALSE(FileExistsName(Mdx()));
  EXPECT_EQ(t->CurrentOrder(), 0);
}

}  // namespace
}  // namespace sv
