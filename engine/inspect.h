// Looking into a table through the table component, the way the program sees
// it: header facts, records, expression values, key search, index build and
// index check. The svx tool is a thin command line over these.
//
// Each call opens its own component (exclusive use, OEM text, record-count
// repair) and closes it again. Texts are ANSI; the caller converts them for
// a terminal. Engine errors after the open go through the reporter as any
// engine call's do.
#ifndef SV_ENGINE_INSPECT_H_
#define SV_ENGINE_INSPECT_H_

#include <string>
#include <vector>

namespace sv::inspect {

// Exit statuses besides 0 and an engine code (modulo 256, never 0).
inline constexpr int kNotFoundOrFailed = 1;
inline constexpr int kBadArguments = 2;

struct Options {
  std::string order;   // a tag number or name; empty for record order
  std::string filter;  // a filter condition, or empty
  bool all = false;    // deleted records too, marked "*"
  bool tsv = false;    // list: tab-separated lines without titles
};

// Where an inspection writes, as it goes: a halt on an engine error then
// leaves what came before it on the screen.
class Output {
 public:
  virtual ~Output() = default;
  // Text for standard output, whole lines.
  virtual void Out(const std::string& text) = 0;
  // One message for standard error.
  virtual void Note(const std::string& text) = 0;
};

// An Output that keeps everything, for callers that look at it afterwards.
struct Outcome : Output {
  void Out(const std::string& text) override { out += text; }
  void Note(const std::string& text) override { notes.push_back(text); }
  std::string out;
  std::vector<std::string> notes;
};

// Each answers its exit status: 0, kNotFoundOrFailed, kBadArguments (a
// missing table), or the engine's code of a failed open.

// Header facts, fields and the tags of the production index.
int Info(const std::string& file, Output& output);
// The visible records in the order (all records with `all`).
int List(const std::string& file, const Options& options, Output& output);
// The value of `expression` on each visible record, one a line.
int Eval(const std::string& file, const std::string& expression, const Options& options,
         Output& output);
// Whether `key` is found in the order of `options` (which must name one),
// and the record it stands on; kNotFoundOrFailed when not found.
int Find(const std::string& file, const std::string& key, const Options& options, Output& output);
// Builds the production index from IndexList lines (two per tag) and lists
// its tags.
int BuildIndex(const std::string& file, const std::vector<std::string>& index_list, Output& output);
// Verifies every tag against the table; kNotFoundOrFailed when anything is
// wrong.
int Check(const std::string& file, Output& output);

// Tag definitions NAME,D,U,key[;FOR condition] as IndexList lines. False for
// a malformed one, which is left in `bad`.
bool IndexListOf(const std::vector<std::string>& definitions, std::vector<std::string>& index_list,
                 std::string& bad);

}  // namespace sv::inspect

#endif  // SV_ENGINE_INSPECT_H_
