// Damaged index files: each is refused as a corrupted index, nothing is read
// out of bounds and no walk runs forever.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/dates.h"
#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/error_codes.h"
#include "engine/index.h"
#include "engine/mdx_format.h"
#include "engine/work_area.h"
#include "testlib/error_capture.h"
#include "testlib/temp_dir.h"

namespace sv {
namespace {

using svtest::ReadBytes;
using svtest::WriteBytes;

// The fixture tables hold 400 records. WalkAll's step bound of 4 * kRecords (1600) is far above
// any honest walk of one tag.
constexpr int kRecords = 400;

// Builds a table with names K1000..K1399: since 7 shares no factor with 400, i * 7 % 400 takes
// each value 0..399 once. It indexes the table under two tags, NAME and RED, and keeps the intact
// index bytes in good_ for every case to copy from.
class IndexDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    Switches().hide_deleted = true;
    table_ = dir_.File("t.svx");
    ASSERT_TRUE(CreateDBF(table_, {{"t_name", 'C', 60, 0}, {"t_red", 'N', 3, 0}}));
    ASSERT_TRUE(Use(table_ + " EXCLUSIVE"));
    for (int i = 1; i <= kRecords; ++i) {
      ClearRecord();
      fv::SetText(*CurrentArea(), 1, "K" + std::to_string(i * 7 % kRecords + 1000));
      fv::SetNumber(*CurrentArea(), 2, i % 256);
      Append();
    }
    // 60-byte keys: 15 to a node, so the tree has branches.
    ASSERT_TRUE(MakeIndex({{"NAME", "t_name", "", false, false}, {"RED", "t_red", "", false, false}}, ""));
    // The index file takes the table's name with ".svx" replaced by ".MDX", e.g. "t.svx" becomes
    // "t.MDX".
    index_ = table_.substr(0, table_.size() - 4) + ".MDX";
    good_ = ReadBytes(index_);
  }
  void TearDown() override { ResetEngine(); }

  // The code an open leaves behind, raised or not.
  int OpenCode() {
    // An open failure may come back as a false return or as an ETableError. Both paths yield the
    // same code, and 0 means the index opened.
    ErrorCheckingOff off;
    try {
      if (SetIndexTo("")) return 0;
      return LastErrorCode();
    } catch (const ETableError& e) {
      return e.code();
    }
  }
  // Walks every order both ways with a bound on the steps.
  void WalkAll() {
    // Walks each tag forward and then backward, stopping on an error or at the step bound. The
    // Find calls only need to return or throw, since ETableError is swallowed.
    ErrorCheckingOff off;
    WorkArea* a = CurrentArea();
    if (a->index == nullptr) return;
    for (int order = 1; order <= static_cast<int>(a->index->tags.size()); ++order) {
      SetOrderTo(order);
      int steps = 0;
      GoTop();
      while (!dEOF() && LastErrorCode() == 0 && ++steps < 4 * kRecords) Skip(1);
      ASSERT_LT(steps, 4 * kRecords) << "endless walk";
      steps = 0;
      GoBottom();
      while (!dEOF() && !dBOF() && LastErrorCode() == 0 && ++steps < 4 * kRecords) Skip(-1);
      ASSERT_LT(steps, 4 * kRecords) << "endless walk";
      try {
        Find("K1");
        Find("7");
      } catch (const ETableError&) {
      }
    }
  }
  // The tag table starts at byte 512 with 32-byte entries, so tag 1's entry is at 544. Its first
  // four bytes give the tag header's block, and Root reads the first four bytes of that header;
  // both are 512-byte block numbers.
  uint32_t TagHeaderBlock(int tag) const { return mdx::Get32(&good_[512 + 32 * tag]); }
  uint32_t Root(int tag) const { return mdx::Get32(&good_[TagHeaderBlock(tag) * 512]); }

  svtest::TempDir dir_;
  std::string table_;
  std::string index_;
  std::vector<uint8_t> good_;
};

TEST_F(IndexDamageTest, EachDamageIsRefusedAsACorruptedIndex) {
  // The intact file must open first, so each refusal below comes from its own damage alone.
  ASSERT_EQ(OpenCode(), 0);
  CloseIndex(*CurrentArea());
  const size_t root = Root(1) * 512;
  const size_t header = TagHeaderBlock(1) * 512;
  // This block number lies ten blocks past the end of the file.
  const uint32_t beyond = static_cast<uint32_t>(good_.size() / 512 + 10);
  // Each case damages one field of a fresh copy. The tag count goes over 47; block pointers go
  // past the file's end or into its first four blocks; the key length, type or expression becomes
  // invalid; the root's key count goes over the 15 that 60-byte keys allow; or the root's first
  // child points back to the root. Every case must be refused with 222 and leave no index open.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"3071 bytes", [](std::vector<uint8_t>& b) { b.resize(3071); }},
      {"cut in the middle", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
      {"48 tags in use", [](std::vector<uint8_t>& b) { b[28] = 48; }},
      {"tag header beyond the file", [&](std::vector<uint8_t>& b) { mdx::Put32(&b[544], beyond); }},
      {"key length 0", [&](std::vector<uint8_t>& b) { mdx::Put16(&b[header + 12], 0); }},
      {"key length 101", [&](std::vector<uint8_t>& b) { mdx::Put16(&b[header + 12], 101); }},
      {"key type X", [&](std::vector<uint8_t>& b) { b[header + 9] = 'X'; }},
      {"empty key expression", [&](std::vector<uint8_t>& b) { b[header + 24] = 0; }},
      {"root count over the maximum", [&](std::vector<uint8_t>& b) { mdx::Put16(&b[root], 16); }},
      {"root beyond the file", [&](std::vector<uint8_t>& b) { mdx::Put32(&b[header], beyond); }},
      {"root in the file header", [&](std::vector<uint8_t>& b) { mdx::Put32(&b[header], 2); }},
      {"first child is the root", [&](std::vector<uint8_t>& b) { mdx::Put32(&b[root + 8], Root(1)); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good_;
    c.damage(bytes);
    WriteBytes(index_, bytes);
    EXPECT_EQ(OpenCode(), 222) << c.what;
    EXPECT_EQ(CurrentArea()->index, nullptr) << c.what;
  }
}

TEST_F(IndexDamageTest, DamageDeeperDownIsFoundByTheWalk) {
  // The root's last child points back at the root: the first path is sound.
  std::vector<uint8_t> bytes = good_;
  const size_t root = Root(1) * 512;
  // The root's key count is at its start, and child pointers begin at byte 8 every 64 bytes (a
  // 60-byte key plus its pointer). Slot count is the right-most child, past the last key.
  const int count = mdx::Get16(&bytes[root]);
  mdx::Put32(&bytes[root + 8 + count * 64], Root(1));
  WriteBytes(index_, bytes);
  // The open only follows the first path, which is sound, so it succeeds. GoBottom descends the
  // right-most child and meets the loop.
  ASSERT_EQ(OpenCode(), 0);
  svtest::ErrorCapture errors;
  GoBottom();
  EXPECT_EQ(errors.last().code, 222);
  errors.clear();
  // Walking forward runs into it too, and stops.
  GoTop();
  int steps = 0;
  while (!dEOF() && errors.empty() && ++steps < 4 * kRecords) Skip(1);
  EXPECT_EQ(errors.last().code, 222);
}

TEST_F(IndexDamageTest, RandomBytesOpenOrAreRefusedAsDamaged) {
  // The fixed seed makes each of the 150 rounds repeat exactly.
  std::mt19937 rng(77);
  const size_t blocks = good_.size() / 512;
  for (int round = 0; round < 150; ++round) {
    std::vector<uint8_t> bytes = good_;
    const int flips = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < flips; ++i) {
      size_t at;
      // Damage lands in one of three places: the first 2048 bytes (file header and tag table),
      // within a tag header of tag 1 or 2, or any node block from block 4 on.
      switch (rng() % 3) {
        case 0: at = rng() % 2048; break;                                 // file header and tag table
        case 1: at = TagHeaderBlock(1 + rng() % 2) * 512 + rng() % 983; break;  // a tag header
        default: at = (4 + rng() % (blocks - 4)) * 512 + rng() % 512; break;   // nodes
      }
      bytes[at] = static_cast<uint8_t>(rng());
    }
    WriteBytes(index_, bytes);
    const int code = OpenCode();
    EXPECT_TRUE(code == 0 || code == err::kCorruptIndex || code == err::kInvalidSize)
        << "round " << round << ": code " << code;
    // An index that opens must still walk to an end in every order. One that is refused must leave
    // no index behind.
    if (code == 0) {
      EXPECT_NE(CurrentArea()->index, nullptr) << "round " << round;
      WalkAll();
    } else {
      EXPECT_EQ(CurrentArea()->index, nullptr) << "round " << round << ": a refused index is closed";
    }
    // The index is closed so the next round's OpenCode starts with nothing open.
    CloseIndex(*CurrentArea());
  }
}

}  // namespace
}  // namespace sv
