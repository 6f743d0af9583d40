/*
 * Prepares the folder that holds the program's tables. PrepareDataFolder creates it with its
 * parents and proves that a file can be made in it. It then copies in each shipped table that is
 * not already there, taking them from the folder FindShippedFolder picks: the first candidate near
 * the program that holds every shipped table. Each copy is written to a temporary file and linked
 * into place, so a table that appears meanwhile is never overwritten. Failures become an outcome
 * with a status and a semicolon-separated message. TableFileInUse names the first declared table
 * whose read-only open returns 32, and FileInUseMessage words that case.
 */
#include "match/data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "match/program_tables.h"
#include "support/codepage.h"
#include "support/sysfile.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

std::string Join(const std::string& folder, const std::string& name) {
  // No separator is doubled or added to an empty folder: "data/" with "x" gives "data/x", and ""
  // with "x" gives "x".
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// An existing file of that name, letter case ignored as the tables do.
bool TableExists(const std::string& folder, const std::string& name) {
  struct stat st{};
  // Any entry that stat can reach counts, a directory included.
  return ::stat(ResolvePathNoCase(Join(folder, name)).c_str(), &st) == 0;
}

std::string Reason(int error) { return std::strerror(error); }

DataFolderOutcome Failure(const std::string& folder, const std::string& what, int error) {
  DataFolderOutcome out;
  out.exit_status = kFolderFailureStatus;
  // The parts are separated by semicolons, and the folder is converted to ANSI for the message.
  out.message = "SpoolVault cannot use its data folder;" + Utf8ToAnsi(folder) + ";" + what;
  // An error of 0 adds no system reason.
  if (error != 0) out.message += ": " + Utf8ToAnsi(Reason(error));
  out.message += ".";
  return out;
}

// Creates the folder and every missing parent; 0 or the errno of the failure.
int MakeFolders(const std::string& folder) {
  std::error_code ec;
  // The error_code form reports failure through ec instead of throwing.
  fs::create_directories(folder, ec);
  if (ec) return ec.value();
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0) return errno;
  // The stat check also rejects a path that already exists as something other than a directory.
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return 0;
}

// A file can be made in the folder (permissions alone do not tell: a
// read-only mount, a full disk).
int ProbeWritable(const std::string& folder) {
  std::string probe = Join(folder, ".spoolvault-probe-XXXXXX");
  // mkstemp fills the XXXXXX in place, which is why the string's own buffer is passed; the probe
  // file is closed and removed at once.
  int fd = ::mkstemp(probe.data());
  if (fd < 0) return errno;
  ::close(fd);
  ::unlink(probe.c_str());
  return 0;
}

int WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    // Short writes advance through the buffer, and EINTR retries the same write.
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

// Copies `from` to `to` through a temporary file in the target folder, then
// links it under its name, which fails rather than replace a file that
// appeared meanwhile. 0 or an errno; nothing is left behind on failure.
int CopyNoReplace(const std::string& from, const std::string& to, const std::string& folder) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  std::string temp = Join(folder, ".spoolvault-copy-XXXXXX");
  int out = ::mkstemp(temp.data());
  if (out < 0) {
    int e = errno;
    ::close(in);
    return e;
  }
  int error = 0;
  char buffer[1 << 16];
  for (;;) {
    ssize_t r = ::read(in, buffer, sizeof buffer);
    if (r < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (r == 0) break;
    error = WriteAll(out, buffer, static_cast<size_t>(r));
    if (error != 0) break;
  }
  ::close(in);
  // mkstemp creates the file readable by its owner only, so the copy is opened up to 0644 before
  // it gets its name.
  if (error == 0 && ::fchmod(out, 0644) != 0) error = errno;
  // The data is synced before linking, so the name never appears over a half-written file.
  if (error == 0 && ::fsync(out) != 0) error = errno;
  if (::close(out) != 0 && error == 0) error = errno;
  // link fails with EEXIST when `to` already exists, where a rename would replace it.
  if (error == 0 && ::link(temp.c_str(), to.c_str()) != 0) error = errno;
  ::unlink(temp.c_str());
  if (error == 0) {
    // The new name itself must survive a crash.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return error;
}

}  // namespace

const std::vector<std::string>& ShippedTableNames() {
  // The three tables that must exist in every data folder.
  static const std::vector<std::string> names = {kManthreadFile, kInthreadFile, kParamsFile};
  return names;
}

std::string FindShippedFolder(const std::string& program_folder) {
  // Tried in this order, each relative to the program's folder.
  const std::string candidates[] = {
      Join(program_folder, "../share/spoolvault"),
      Join(program_folder, "shipped"),
      Join(program_folder, "../shipped"),
  };
  for (const std::string& c : candidates) {
    bool all = true;
    for (const std::string& name : ShippedTableNames()) all = all && TableExists(c, name);
    // Normalised, so "bin/../share/spoolvault" is returned as "share/spoolvault".
    if (all) return fs::path(c).lexically_normal().string();
  }
  // An empty result means no candidate holds every table, which PrepareDataFolder reports as a
  // missing installed copy.
  return {};
}

DataFolderOutcome PrepareDataFolder(const std::string& folder, const std::string& shipped_folder) {
  if (folder.empty()) return Failure(folder, "no folder was named", 0);
  if (int e = MakeFolders(folder); e != 0) return Failure(folder, "the folder cannot be created", e);
  if (int e = ProbeWritable(folder); e != 0) {
    return Failure(folder, "the folder cannot be written", e);
  }
  DataFolderOutcome out;
  for (const std::string& name : ShippedTableNames()) {
    // An existing table is never replaced, whatever its contents.
    if (TableExists(folder, name)) continue;
    if (shipped_folder.empty() || !TableExists(shipped_folder, name)) {
      DataFolderOutcome f = Failure(
          folder, "the shipped table " + name + " is missing there and no installed copy was found",
          0);
      // The outcome still lists the tables copied before the failure.
      f.copied = out.copied;
      return f;
    }
    const std::string from = ResolvePathNoCase(Join(shipped_folder, name));
    if (int e = CopyNoReplace(from, Join(folder, name), folder); e != 0) {
      if (e == EEXIST) continue;  // another start put it there first: theirs stays
      DataFolderOutcome f = Failure(folder, "the shipped table " + name + " cannot be copied in", e);
      f.copied = out.copied;
      return f;
    }
    out.copied.push_back(name);
  }
  // ok is set only after every shipped table is present.
  out.ok = true;
  return out;
}

std::string TableFileInUse(const std::string& folder) {
  for (const TableDeclaration& d : ProgramTableDeclarations()) {
    const std::string path = ResolvePathNoCase(Join(folder, d.file_name));
    SysFile probe;
    // Any other result from Open, including a failure to open, moves on to the next declared
    // table.
    if (probe.Open(path, SysFile::Mode::kReadOnly, true) == 32) return d.file_name;
  }
  return {};
}

std::string FileInUseMessage(const std::string& folder, const std::string& file_name) {
  // Semicolons separate the message's parts, as in Failure's messages.
  return "SpoolVault is already running on this data folder:;the table " + file_name + " in " +
         Utf8ToAnsi(folder) +
         " is in use (File sharing violation).;Close the other copy of SpoolVault first.";
}

}  // namespace sv
