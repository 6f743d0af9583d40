// Every road on which the engine turns a number into text rounds halves away
// from zero, as the support routines do: STR, the printed value of an
// expression, a numeric field as written, and a numeric key.
#include <gtest/gtest.h>

#include "engine/index_key.h"
#include "expr_fixture.h"
#include "support/numbers.h"
#include "support/text.h"
#include "testlib/engine_fixture.h"

namespace sv {
namespace {

class NumberTextTest : public svtest::EngineTest {};

TEST_F(NumberTextTest, HalvesRoundAwayFromZeroOnEveryRoad) {
  svtest::TempDir dir;
  svtest::WriteTable(dir.File("t.dbf"), svtest::ThreadFields(), {{{"A"}}});
  ASSERT_TRUE(Use(dir.File("t.dbf")));
  WorkArea& a = *CurrentArea();
  const int price = FieldNo(a, "price");  // N(8,2)
  struct Case {
    const char* literal;
    int decimals;
    const char* text;
  } cases[] = {
      {"0.125", 2, "0.13"},  {"-0.125", 2, "-0.13"}, {"0.375", 2, "0.38"}, {"2.675", 2, "2.67"},
      {"-0.004", 2, "0.00"}, {"0.5", 0, "1"},        {"2.5", 0, "3"},      {"-2.5", 0, "-3"},
      {"0.25", 1, "0.3"},    {"1.5", 0, "2"},
  };
  for (const Case& c : cases) {
    const double value = std::stod(c.literal);
    EXPECT_EQ(TrimText(svtest::Eval("STR(" + std::string(c.literal) + ", 12, " +
                                    std::to_string(c.decimals) + ")")),
              c.text)
        << "STR " << c.literal;
    EXPECT_EQ(TrimText(FloatToTextWidth(1, c.decimals, value)), c.text) << c.literal;
    if (c.decimals == 2) {
      // Sums print with two decimals.
      EXPECT_EQ(TrimText(svtest::Eval(std::string(c.literal) + " + 0")), c.text)
          << "printed " << c.literal;
      fv::SetNumber(a, price, value);
      GatherRecord(a);
      const DbfFieldDef& f = a.field(price);
      EXPECT_EQ(TrimText(std::string_view(reinterpret_cast<const char*>(a.record.data()) + f.offset, f.length)),
                c.text)
          << "field " << c.literal;
    }
    uint8_t key[12], expected[12];
    PackNumber(value, c.decimals, key);
    PackNumericText(c.text, c.decimals, expected);
    EXPECT_EQ(std::memcmp(key, expected, 12), 0) << "key " << c.literal;
  }
}

}  // namespace
}  // namespace sv
