// The core (engine/, support/ but for the message dialog, and the core lists
// of match/ and stash/) builds and tests without a display: no file it
// compiles or includes may include a Qt header.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testlib/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The source folder, from the build's cache beside the tools folder.
fs::path SourceRoot() {
  std::string cache = svtest::ReadText(fs::path(SV_TOOLS_DIR) / ".." / "CMakeCache.txt");
  std::smatch m;
  if (std::regex_search(cache, m, std::regex("CMAKE_HOME_DIRECTORY:INTERNAL=([^\r\n]+)"))) {
    return fs::path(m[1].str());
  }
  return {};
}

// Headers a text includes: <Q...>/<Qt...> are Qt's, "..." are the project's.
bool IncludesQt(const std::string& text, std::vector<std::string>* project_includes) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  bool qt = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    const std::string name = m[2].str();
    if (m[1] == "<" && (std::regex_match(name, std::regex(R"(Q[A-Za-z0-9_]*(/.*)?)")) ||
                        name.rfind("qt", 0) == 0)) {
      qt = true;
    }
    if (m[1] == "\"" && project_includes != nullptr) project_includes->push_back(name);
  }
  return qt;
}

// The .cc files of a list in a sources.cmake file.
std::vector<std::string> ListedSources(const fs::path& cmake_file, const std::string& list) {
  std::string text = svtest::ReadText(cmake_file);
  std::vector<std::string> out;
  std::smatch m;
  if (!std::regex_search(text, m, std::regex("set\\(" + list + "\\s([^)]*)\\)"))) return out;
  std::string body = m[1].str();
  static const std::regex entry(R"(\$\{CMAKE_SOURCE_DIR\}/(\S+))");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), entry); it != std::sregex_iterator();
       ++it) {
    out.push_back((*it)[1].str());
  }
  return out;
}

TEST(CoreWithoutQtTest, TheDetectorSeesQtIncludes) {
  EXPECT_TRUE(IncludesQt("#include <QString>\n", nullptr));
  EXPECT_TRUE(IncludesQt("  #  include <QtWidgets/QWidget>\n", nullptr));
  EXPECT_TRUE(IncludesQt("#include <qtestcase.h>\n", nullptr));
  EXPECT_FALSE(IncludesQt("#include <queue>\n#include <string>\n", nullptr));
  std::vector<std::string> own;
  EXPECT_FALSE(IncludesQt("#include \"support/text.h\"\n", &own));
  EXPECT_EQ(own, std::vector<std::string>{"support/text.h"});
}

TEST(CoreWithoutQtTest, NoCoreFileIncludesAQtHeader) {
  const fs::path root = SourceRoot();
  ASSERT_TRUE(fs::exists(root / "engine")) << root;
  std::vector<std::string> todo;
  for (auto [folder, list] : std::vector<std::pair<std::string, std::string>>{
           {"engine", "SV_ENGINE_SOURCES"},
           {"support", "SV_SUPPORT_SOURCES"},
           {"match", "SV_MATCH_SOURCES"},
           {"stash", "SV_STASH_SOURCES"}}) {
    for (const std::string& f : ListedSources(root / folder / "sources.cmake", list)) {
      todo.push_back(f);
    }
  }
  ASSERT_GT(todo.size(), 10u) << "the core lists were not found";
  // Every header of engine/ and support/ belongs to the core, but the dialog's.
  for (const char* folder : {"engine", "support"}) {
    for (const auto& e : fs::directory_iterator(root / folder)) {
      std::string name = e.path().filename().string();
      if (e.path().extension() == ".h" && name != "message_dialog.h") {
        todo.push_back(std::string(folder) + "/" + name);
      }
    }
  }
  // Follow the project's includes from there: a core file may not reach Qt
  // through a header of another folder either.
  std::set<std::string> seen;
  while (!todo.empty()) {
    std::string file = todo.back();
    todo.pop_back();
    if (!seen.insert(file).second || !fs::exists(root / file)) continue;
    std::vector<std::string> own;
    EXPECT_FALSE(IncludesQt(svtest::ReadText(root / file), &own)) << file << " includes a Qt header";
    for (const std::string& inc : own) todo.push_back(inc);
  }
}

}  // namespace
