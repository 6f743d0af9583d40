/*
 * Starts and runs the window program. RunProgram parses the arguments, moves into the data folder
 * through EnterDataFolder, and opens the program's tables on a worker thread while the splash
 * window shows. It then builds ProgramWindows on those tables and runs the Qt loop. ProgramWindows
 * creates the main window first, binds the other windows to its tables and destroys them in
 * reverse; SaveSampleScreenshots drives those windows for the --screenshots option.
 */
#include "match/program_start.h"

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include "match/artwork.h"
#include "match/data_folder.h"
#include "match/edition.h"
#include "match/fm_compare.h"
#include "match/fm_main.h"
#include "match/fm_scomp.h"
#include "match/program_tables.h"
#include "match/splash_window.h"
#include "stash/fm_addfrom.h"
#include "stash/fm_ownspool.h"
#include "platform/engine_boxes.h"
#include "platform/gt_form.h"
#include "platform/qt_guard.h"
#include "platform/quit_when_painted.h"
#include "platform/tz_edit.h"
#include "platform/tz_grid.h"
#include "support/codepage.h"
#include "support/message_dialog.h"
#include "support/vector_unit.h"

namespace sv {

const char kStartUsage[] =
    "usage: spoolvault [--data DIR]\n"
    "  --data DIR   work in DIR instead of the per-user data folder\n"
    "               ($XDG_DATA_HOME/SpoolVault, by default ~/.local/share/SpoolVault)\n";

StartOptions ParseStartOptions(const QStringList& arguments) {
  StartOptions o;
  // Index 0 is the program's own name; parsing stops at the first bad argument, and a repeated
  // option keeps its last value.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // Takes the following argument as the option's value by advancing i, so "--data DIR" uses two
    // slots; at the end of the list it sets the error instead.
    auto value = [&](std::string* into) {
      if (i + 1 >= arguments.size()) {
        o.error = a.toStdString() + " needs a value";
        return;
      }
      *into = arguments[++i].toStdString();
    };
    if (a == "--data") {
      value(&o.data_folder);
    } else if (a == "--screenshots") {
      value(&o.screenshots);
    } else if (a == "--quit-when-shown") {
      o.quit_when_shown = true;
    } else if (a == "--help" || a == "-h") {
      // --help does not stop parsing: with "--help --bogus" the error is still recorded, and
      // RunProgram prints it to stderr, prints the usage to stdout and returns 0.
      o.help = true;
    } else {
      o.error = "unknown argument \"" + a.toStdString() + "\"";
    }
    if (!o.error.empty()) break;
  }
  return o;
}

std::string DefaultDataFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return (base + "/SpoolVault").toStdString();
}

bool EnterDataFolder(const std::string& folder, const std::string& program_folder,
                     int* exit_status) {
  const DataFolderOutcome prepared = PrepareDataFolder(folder, FindShippedFolder(program_folder));
  if (!prepared.ok) {
    MessageDialog(edition::kApplicationTitle, "H", prepared.message, "OK");
    *exit_status = prepared.exit_status;
    return false;
  }
  // A second copy would halt on the first table it opens; say which file
  // and why before anything is touched.
  const std::string in_use = TableFileInUse(folder);
  if (!in_use.empty()) {
    MessageDialog(edition::kApplicationTitle, "H", FileInUseMessage(folder, in_use), "OK");
    *exit_status = kFolderInUseStatus;
    return false;
  }
  // The tables are declared with bare file names, so they are found in this folder only once the
  // working directory is changed to it.
  if (::chdir(folder.c_str()) != 0) {
    MessageDialog(edition::kApplicationTitle, "H",
                  "SpoolVault cannot use its data folder;" + Utf8ToAnsi(folder) + ";" +
                      Utf8ToAnsi(std::strerror(errno)) + ".",
                  "OK");
    *exit_status = kFolderFailureStatus;
    return false;
  }
  return true;
}

ProgramWindows::ProgramWindows() : ProgramWindows(nullptr) {}

ProgramWindows::ProgramWindows(std::unique_ptr<ProgramTables> opened) {
  fm_main = opened ? std::make_unique<Tfm_main>(std::move(opened)) : std::make_unique<Tfm_main>();
  // The stash editor hands its add-from window the same tables.
  fm_addfrom = std::make_unique<Tfm_addfrom>(fm_main->Tables());
  fm_ownspool = std::make_unique<Tfm_ownspool>(fm_main->Tables(), fm_addfrom.get());
  // The callbacks capture this, which stays valid because ProgramWindows cannot be copied and the
  // windows are destroyed with it.
  fm_main->OnThreadInventory = [this] { fm_ownspool->exec(); };
  fm_compare = std::make_unique<Tfm_compare>(fm_main->Tables().results);
  fm_scomp = std::make_unique<Tfm_scomp>(fm_main->Tables().manthread);
  fm_main->SetCompareWindow(fm_compare.get());
  // The stash editor has put manthread on the thread; fm_scomp shows it.
  fm_ownspool->ShowChip = [this](const ChipThread&) { fm_scomp->exec(); };
}

ProgramWindows::~ProgramWindows() {
  // Every other window goes before the main window and its tables.
  fm_scomp.reset();
  fm_compare.reset();
  fm_ownspool.reset();
  fm_addfrom.reset();
  fm_main.reset();
}

bool SaveSampleScreenshots(ProgramWindows& windows, const std::string& folder) {
  Tfm_main& m = *windows.fm_main;
  m.ComboBox1->setCurrentText("Madeira");
  m.TzMaskEdit1->setText("1000");
  // The click runs the match for the selected palette and number before the main window is
  // grabbed.
  m.calcbutn->click();
  // The palette's text is cleared by the request; show what was asked.
  m.ComboBox1->setCurrentText("Madeira");
  QApplication::processEvents();
  bool ok = m.grab().save(QString::fromStdString(folder + "/main.png"));
  Tfm_compare& c = *windows.fm_compare;
  // The timer is armed before the double-click, and its lambda holds c and ok by reference, so the
  // compare picture counts in the returned value only when the timer fires before TzGrid1DblClick
  // returns; BitBtn1 is clicked after the grab.
  QTimer::singleShot(200, &c, [&c, &ok, folder] {
    c.BitBtn3->click();
    QApplication::processEvents();
    ok = c.grab().save(QString::fromStdString(folder + "/compare.png")) && ok;
    c.BitBtn1->click();
  });
  m.TzGrid1DblClick();
  return ok;
}

int RunProgram(const QStringList& arguments) {
  // The title and icon are set before parsing, so every later message box carries them.
  QApplication::setApplicationName(edition::kApplicationTitle);
  QApplication::setApplicationDisplayName(edition::kApplicationTitle);
  QApplication::setWindowIcon(ProgramIcon());
  const StartOptions options = ParseStartOptions(arguments);
  if (options.help || !options.error.empty()) {
    if (!options.error.empty()) std::fprintf(stderr, "spoolvault: %s\n", options.error.c_str());
    std::fputs(kStartUsage, options.help ? stdout : stderr);
    return options.help ? 0 : 2;
  }
  InstallEngineBoxes();
  ScreenSize();

  const std::string folder =
      options.data_folder.empty() ? DefaultDataFolder() : options.data_folder;
  int status = 0;
  if (!EnterDataFolder(folder, QApplication::applicationDirPath().toStdString(), &status)) {
    return status;
  }
  // The tables open (their indexes are rebuilt) on a thread of their own
  // while the splash window is drawn; nothing else touches the tables until
  // they are open.
  auto tables = std::make_unique<ProgramTables>();
  QEventLoop opening;
  std::atomic<bool> opened{false};
  std::exception_ptr failure;
  // tables, opened and failure are captured by reference; the thread is joined before any of them
  // is read again.
  std::thread opener([&tables, &opening, &opened, &failure] {
    SettleVectorUnit();
    try {
      tables->OpenAll();
    } catch (...) {
      // An exception cannot cross the thread, so it is kept here and rethrown on the main thread
      // after the join.
      failure = std::current_exception();
    }
    // Set before the quit is posted: either the loop below is not entered,
    // or it runs when the quit arrives.
    opened = true;
    QMetaObject::invokeMethod(&opening, &QEventLoop::quit, Qt::QueuedConnection);
  });
  auto splash = std::make_unique<TSplashWindow>();
  splash->ShowNow();
  // An engine box raised while opening is shown from this loop.
  if (!opened) opening.exec();
  opener.join();
  if (failure) std::rethrow_exception(failure);
  // The windows are built on the main thread only after opening has finished, and the splash
  // closes once they exist.
  ProgramWindows windows(std::move(tables));
  splash.reset();
  // --quit-when-shown is ignored together with --screenshots, whose own timer ends the program.
  if (options.quit_when_shown && options.screenshots.empty()) {
    new QuitWhenPainted(windows.fm_main.get());
  }
  windows.fm_main->show();
  if (!options.screenshots.empty()) {
    // A zero timer runs once the message loop has started; the exit status is 0 when both pictures
    // were saved, else 1.
    QTimer::singleShot(0, windows.fm_main.get(), [&windows, &options] {
      const bool saved = SaveSampleScreenshots(windows, options.screenshots);
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return QApplication::exec();
}

}  // namespace sv
