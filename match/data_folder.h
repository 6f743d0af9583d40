// The folder the program works in. A desktop program is started from a menu,
// not from its data folder, so before the tables open it makes sure the folder
// exists, can be written, and holds the shipped tables, then changes into it.
//
// Tables already in the folder are the user's (the stash, the marks, the
// settings) and are never replaced.
#ifndef SV_MATCH_DATA_FOLDER_H_
#define SV_MATCH_DATA_FOLDER_H_

#include <string>
#include <vector>

namespace sv {

// The shipped tables a data folder needs, in the order they are copied.
const std::vector<std::string>& ShippedTableNames();

// Where the installation keeps the shipped tables, found from the folder of
// the running program: <prefix>/share/spoolvault beside an installed bin/,
// or the build tree's shipped/ folder. Empty when neither holds them.
std::string FindShippedFolder(const std::string& program_folder);

struct DataFolderOutcome {
  bool ok = false;
  // For the user when not ok (Windows-1252 text, names the folder and why).
  std::string message;
  // Exit status of a start that ends here.
  int exit_status = 0;
  // Shipped tables copied in by this call.
  std::vector<std::string> copied;
};

// Creates `folder` (and its parents) when missing, checks that it can be
// written, and copies in every shipped table that is missing there from
// `shipped_folder`. Each copy is written under a temporary name, flushed, and
// only then given its name, so a table is never left half-copied and an
// existing one is never overwritten.
DataFolderOutcome PrepareDataFolder(const std::string& folder, const std::string& shipped_folder);

// The first of the program's table files in `folder` that another running
// program holds for exclusive use (a second copy on the same folder); empty
// when none is.
std::string TableFileInUse(const std::string& folder);

// What the second copy tells the user.
std::string FileInUseMessage(const std::string& folder, const std::string& file_name);

// Status with which a start on a folder in use ends: the engine's code for a
// sharing violation.
inline constexpr int kFolderInUseStatus = 32;
inline constexpr int kFolderFailureStatus = 1;

}  // namespace sv

#endif  // SV_MATCH_DATA_FOLDER_H_
