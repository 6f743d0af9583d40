// svx: looks into the program's tables (or any dBase table with a dBASE IV
// production index) through the table component, the way the program sees
// them.
//
//   svx info FILE
//   svx list FILE [--order N|TAG] [--filter EXPR] [--all] [--tsv]
//   svx eval FILE EXPR [--order N|TAG] [--filter EXPR]
//   svx find FILE ORDER KEY
//   svx index FILE (--program | TAGDEF...)
//   svx check FILE
//
// Engine errors print the engine's full error text and end with its code as
// exit status (modulo 256); bad arguments end with 2.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/error.h"
#include "engine/inspect.h"
#include "match/program_tables.h"
#include "support/codepage.h"

namespace sv {
namespace {

using inspect::kBadArguments;

constexpr const char kUsage[] =
    "usage: svx info FILE\n"
    "       svx list FILE [--order N|TAG] [--filter EXPR] [--all] [--tsv]\n"
    "       svx eval FILE EXPR [--order N|TAG] [--filter EXPR]\n"
    "       svx find FILE ORDER KEY\n"
    "       svx index FILE (--program | TAGDEF...)\n"
    "       svx check FILE\n"
    "\n"
    "  info   header facts, fields and the tags of the production index\n"
    "  list   the visible records in an order (--all: deleted ones too, marked *)\n"
    "  eval   the value of an expression on each visible record\n"
    "  find   whether the key is found in an order, and the record it stands on\n"
    "  index  builds the production index: the program's own tags of that file\n"
    "         (--program), or tags given as NAME,D,U,key[;FOR condition]\n"
    "  check  verifies every tag against the table; exit status 1 when anything is wrong\n";

struct Options {
  std::string command;
  std::string file;
  std::vector<std::string> positional;
  inspect::Options inspect;
  bool program = false;
};

bool ParseArguments(int argc, char** argv, Options& o) {
  if (argc < 3) return false;
  o.command = argv[1];
  o.file = Utf8ToAnsi(argv[2]);
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = Utf8ToAnsi(argv[++i]);
      return true;
    };
    if (a == "--order") {
      if (!value(o.inspect.order)) return false;
    } else if (a == "--filter") {
      if (!value(o.inspect.filter)) return false;
    } else if (a == "--all") {
      o.inspect.all = true;
    } else if (a == "--tsv") {
      o.inspect.tsv = true;
    } else if (a == "--program") {
      o.program = true;
    } else if (a.rfind("--", 0) == 0) {
      return false;
    } else {
      o.positional.push_back(Utf8ToAnsi(a));
    }
  }
  const size_t n = o.positional.size();
  if (o.command == "info" || o.command == "check") return n == 0 && o.inspect.order.empty();
  if (o.command == "list") return n == 0;
  if (o.command == "eval") return n == 1;
  if (o.command == "find") return n == 2;
  if (o.command == "index") return o.program ? n == 0 : n > 0;
  return false;
}

// Prints as the inspection goes, in UTF-8.
class Terminal : public inspect::Output {
 public:
  void Out(const std::string& text) override { std::fputs(AnsiToUtf8(text).c_str(), stdout); }
  void Note(const std::string& text) override {
    std::fprintf(stderr, "svx: %s\n", AnsiToUtf8(text).c_str());
  }
};

// Builds from the IndexList lines of --program or of the tag definitions given.
int BuildIndex(const Options& o, Terminal& terminal) {
  std::vector<std::string> index_list;
  if (o.program) {
    const TableDeclaration* d = FindTableDeclaration(o.file);
    if (d == nullptr || d->index_list.empty()) {
      terminal.Note("not one of the program's indexed tables: " + o.file);
      return kBadArguments;
    }
    index_list = d->index_list;
  } else if (std::string bad; !inspect::IndexListOf(o.positional, index_list, bad)) {
    terminal.Note("a tag is NAME,D,U,key[;FOR condition]: " + bad);
    return kBadArguments;
  }
  return inspect::BuildIndex(o.file, index_list, terminal);
}

int Run(int argc, char** argv) {
  EngineStartup();
  SetHaltHook([](const std::string&, const std::string& text) {
    std::fprintf(stderr, "svx: %s\n", AnsiToUtf8(text).c_str());
  });
  Options o;
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!ParseArguments(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return kBadArguments;
  }
  Terminal terminal;
  if (o.command == "info") return inspect::Info(o.file, terminal);
  if (o.command == "list") return inspect::List(o.file, o.inspect, terminal);
  if (o.command == "eval") return inspect::Eval(o.file, o.positional[0], o.inspect, terminal);
  if (o.command == "find") {
    inspect::Options with_order = o.inspect;
    with_order.order = o.positional[0];
    return inspect::Find(o.file, o.positional[1], with_order, terminal);
  }
  if (o.command == "index") return BuildIndex(o, terminal);
  return inspect::Check(o.file, terminal);
}

}  // namespace
}  // namespace sv

int main(int argc, char** argv) { return sv::Run(argc, argv); }
