// The program's start and end around the message loop: its arguments, the
// data folder it works in, and its windows, created main window first.
#ifndef SV_MATCH_PROGRAM_START_H_
#define SV_MATCH_PROGRAM_START_H_

#include <QStringList>
#include <memory>
#include <string>

namespace sv {

class Tfm_main;
class Tfm_compare;
class Tfm_scomp;
class Tfm_ownspool;
class Tfm_addfrom;
class ProgramTables;

struct StartOptions {
  std::string data_folder;  // empty: the per-user data folder
  bool quit_when_shown = false;  // for start-up timing and install checks
  std::string screenshots;       // folder for the pictures of a sample match
  bool help = false;
  std::string error;  // a bad argument, for the user
};

StartOptions ParseStartOptions(const QStringList& arguments);
extern const char kStartUsage[];

// $XDG_DATA_HOME/SpoolVault (by default ~/.local/share/SpoolVault).
std::string DefaultDataFolder();

// Prepares the folder (created, writable, shipped tables copied in), makes
// sure no other copy of the program works in it, and changes into it. On
// failure the user is told why in a message box and *exit_status is set.
bool EnterDataFolder(const std::string& folder, const std::string& program_folder,
                     int* exit_status);

// The program's windows, created main window first so that its tables are
// open before any other window binds to them; destroyed in reverse, so the
// tables close last.
class ProgramWindows {
 public:
  ProgramWindows();
  // On the program's tables, already opened.
  explicit ProgramWindows(std::unique_ptr<ProgramTables> opened);
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  std::unique_ptr<Tfm_main> fm_main;
  std::unique_ptr<Tfm_addfrom> fm_addfrom;
  std::unique_ptr<Tfm_ownspool> fm_ownspool;
  std::unique_ptr<Tfm_compare> fm_compare;
  std::unique_ptr<Tfm_scomp> fm_scomp;
};

// Selects Madeira 1000, matches, and saves main.png and compare.png of the
// windows in `folder`. Answers false when a picture could not be written.
bool SaveSampleScreenshots(ProgramWindows& windows, const std::string& folder);

// The whole program under an existing QApplication; answers the exit status.
int RunProgram(const QStringList& arguments);

}  // namespace sv

#endif  // SV_MATCH_PROGRAM_START_H_
