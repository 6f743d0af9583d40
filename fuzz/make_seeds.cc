// Writes the seed corpus of the fuzz targets (run once; the seeds are kept
// in fuzz/corpus): tables made by the engine, index files built on the fixed
// table, and expressions.
//   make_seeds DIR   writes DIR/table, DIR/index and DIR/expr
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dbf_table.h"
#include "engine/engine_state.h"
#include "engine/index.h"
#include "engine/work_area.h"
#include "fuzz_common.h"

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector, because
// the iterator starts at end of stream.
std::vector<uint8_t> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Truncating makes the seed hold exactly these bytes even when an older, longer seed file
  // already exists.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An input of the table target: the switches byte, then the file.
void WriteTableSeed(const std::string& path, uint8_t switches, const std::vector<uint8_t>& file) {
  // The switches byte comes first and the file's bytes follow unchanged, so a table seed is always
  // one byte longer than its table file.
  std::vector<uint8_t> seed{switches};
  seed.insert(seed.end(), file.begin(), file.end());
  Write(path, seed);
}

// Builds an index on the fixed table with the given tags and returns the bytes of the t.MDX file
// it leaves in the fuzz folder; Reset before and after brackets the engine's use of the table.
std::vector<uint8_t> IndexOf(const std::vector<svfuzz::TagText>& tags) {
  svfuzz::Reset();
  sv::Switches().oem_language = true;
  sv::Use(svfuzz::FixedTable() + " EXCLUSIVE");
  std::vector<sv::TagDefinition> defs;
  // Each TagText is copied field by field into the engine's own tag definition.
  for (const auto& t : tags) defs.push_back({t.name, t.expression, t.condition, t.descending, t.unique});
  sv::MakeIndex(defs, "");
  svfuzz::Reset();
  // The file name is fixed here, so this depends on MakeIndex writing t.MDX beside the fixed
  // table.
  return Read(svfuzz::Folder() + "/t.MDX");
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with status 2 unless exactly one directory is named.
  if (argc != 2) return 2;
  const std::string out = argv[1];
  // create_directories also makes DIR itself and any missing parents.
  for (const char* d : {"table", "index", "expr"}) std::filesystem::create_directories(out + "/" + d);

  const std::vector<uint8_t> fixed = Read(svfuzz::FixedTable());
  WriteTableSeed(out + "/table/fixed", 0, fixed);
  // The same table bytes are seeded twice, differing only in the switches byte.
  WriteTableSeed(out + "/table/fixed-switches", 7, fixed);
  const std::string small = svfuzz::Folder() + "/small.svx";
  // A two-field table is created and read back unchanged, so its seed is the freshly created file.
  sv::CreateDBF(small, {{"m_company", 'C', 12, 0}, {"m_onhand", 'N', 4, 0}});
  WriteTableSeed(out + "/table/empty", 1, Read(small));

  const auto& tags = svfuzz::FixedTags();
  Write(out + "/index/all-tags", IndexOf(tags));
  // These two seeds read tags[0] and tags[1], so FixedTags must hold at least two tags.
  Write(out + "/index/one-tag", IndexOf({tags[0]}));
  Write(out + "/index/numeric-tag", IndexOf({tags[1]}));

  const char* expressions[] = {
      "t_company + t_color",
      "str(t_red, 3) + upper(t_color)",
      "t_red > 10 .and. .not. t_owned",
      "t_price * 2 - 0.125",
      "dtoc(t_date) + \"x\"",
      "iif(t_owned, \"Y\", \"N\")",
      "substr(t_company, 2, 3) $ \"ADEIRA\"",
      "val(t_color) / 7",
      "ctod(\"01/02/2003\") - t_date",
      "trim(t_company) = \"DMC\" .or. t_red < 5",
  };
  int n = 0;
  for (const char* e : expressions) {
    // Seeds are named e1 to e10 in array order, each holding one expression with no trailing
    // newline.
    std::ofstream(out + "/expr/e" + std::to_string(++n)) << e;
  }
  return 0;
}
