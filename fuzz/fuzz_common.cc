/*
 * Sets up the engine once per process and gives each fuzz target a scratch folder and a seeded
 * table. The first call to Folder fixes the locale, starts the engine, silences error and warning
 * hooks, makes a private temporary folder and arranges its removal at exit. Every other helper
 * writes into that folder, so Folder always runs first.
 */
#include "fuzz_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/dbf_table.h"
#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/work_area.h"
#include "support/locale.h"

namespace svfuzz {

const std::string& Folder() {
  // Never destroyed, so that the removal at exit can still name it.
  static const std::string* folder = [] {
    // The engine is started inside the one-time initializer, so whichever helper reaches the
    // folder first finds it ready.
    sv::SetLocaleOverride(sv::LocaleFacts{});
    sv::EngineStartup();
    sv::SetErrorHandler([](int, const std::string&) {});
    sv::SetWarningHook([](const std::string&) {});
    char pattern[] = "/tmp/svfuzz.XXXXXX";
    // mkdtemp fills in the XXXXXX of the local pattern, so the name is copied to the heap below.
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) std::abort();
    // Gone when the run ends normally; a crash leaves it for a look.
    std::atexit([] {
      std::error_code ignored;
      // By exit the static is already set, so this call to Folder just answers the name; failures
      // go into the ignored error code.
      std::filesystem::remove_all(Folder(), ignored);
    });
    return new std::string(made);
  }();
  return *folder;
}

std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

namespace {

std::vector<uint8_t> MakeFixedTable() {
  const std::string path = Folder() + "/fixed.svx";
  sv::CreateDBF(path, {{"t_company", 'C', 12, 0},
                       {"t_color", 'C', 8, 0},
                       {"t_red", 'N', 3, 0},
                       {"t_price", 'N', 8, 2},
                       {"t_date", 'D', 8, 0},
                       {"t_owned", 'L', 1, 0}});
  sv::DbfTable t;
  if (!sv::OpenDbf(t, path, true)) std::abort();
  // The fourth name carries a non-ASCII byte for the OEM text path.
  const char* companies[] = {"MADEIRA", "DMC", "OSTRA", "Sulky \xe9t\xe9", "ANCHOR"};
  // Example: i = 3 gives color "1011" (3 * 37 = 111, mod 100 = 11) and date "04/13/2001"; i = 4
  // and 15 are marked deleted.
  for (int i = 0; i < 40; ++i) {
    sv::fv::SetText(t, 1, companies[i % 5]);
    sv::fv::SetText(t, 2, std::to_string(1000 + i * 37 % 100));
    sv::fv::SetInt(t, 3, i * 53 % 256);
    sv::fv::SetDouble(t, 4, i * 1.25 - 7);
    sv::fv::SetText(t, 5, i % 7 == 0 ? "" : "0" + std::to_string(1 + i % 12) + "/1" + std::to_string(i % 9) + "/2001");
    sv::fv::SetBool(t, 6, i % 3 == 0);
    sv::fv::SetDeleted(t, i % 11 == 4);
    sv::GatherRecord(t);
    // Writing at record count + 1 adds the record after the last one.
    sv::PutDbfRecord(t, t.record_count + 1);
  }
  sv::CloseDbf(t);
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string FixedTable() {
  // Built once per process; only the file copy is rewritten per call.
  static const std::vector<uint8_t> bytes = MakeFixedTable();
  return WriteFile("t.svx", bytes.data(), bytes.size());
}

const std::vector<TagText>& FixedTags() {
  static const std::vector<TagText> tags = {
      {"COMPANY", "t_company + t_color", "", false, false},
      {"RED", "t_red", "", true, false},
      {"PRICE", "t_price", "t_owned", false, false},
      {"DAY", "t_date", "", false, true},
      {"REDSTR", "str(t_red, 3) + upper(t_color)", "", false, false},
  };
  return tags;
}

void Reset() { sv::ResetEngine(); }

}  // namespace svfuzz
