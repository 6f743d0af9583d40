/*
 * Wraps a POSIX file descriptor for the engine's file use and turns every failure into the
 * engine's error numbering through SystemErrorCode. A SysFile owns one descriptor, which is -1
 * while it is closed. Open first releases any earlier descriptor, and ReadAt, WriteAt, Size,
 * Truncate and Sync answer the invalid-handle code when none is open. WriteAt, Truncate and Sync
 * first ask FileFaults::Hit, whose plan and call count sit in this file's globals, so an armed
 * test can make a chosen call fail. The path helpers at the end either fold names textually or
 * search folders for entries that match while ignoring letter case.
 */
#include "support/sysfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>
#include <climits>
#include <utility>

#include "engine/error_codes.h"

namespace sv {

// Unknown errno values fall back to general failure. Several unrelated ones, such as a folder
// where a file was expected (EISDIR) or a target that already exists (EEXIST), all report access
// denied.
int SystemErrorCode(int e) {
  switch (e) {
    case 0:
      return 0;
    case ENOENT:
      return err::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return err::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return err::kTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
      return err::kAccessDenied;
    case EROFS:
      return err::kWriteProtected;
    case EBADF:
      return err::kInvalidHandle;
    case ENOMEM:
      return err::kOutOfMemory;
    // A non-blocking flock reports this when another descriptor holds the lock; Open passes it on
    // as the sharing violation.
    case EWOULDBLOCK:
      return err::kSharingViolation;
    case EXDEV:
      return err::kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return err::kDiskWrite;
    case EIO:
      return err::kGeneralFailure;
    case EINVAL:
      return err::kDataInvalid;
    default:
      return err::kGeneralFailure;
  }
}

namespace {

// The armed plan: which call fails (0 for none), how it fails, whether later calls fail too, and
// how many calls have been counted so far.
struct FaultPlan {
  int nth = 0;
  FileFaults::Kind kind = FileFaults::Kind::kError;
  bool sticky = false;
  int calls = 0;
};
FaultPlan g_faults;

}  // namespace

// Kept apart from the plan, so Disarm stops the failures while Calls can still read the count.
bool FileFaults::armed_ = false;

void FileFaults::Arm(int nth, Kind kind, bool sticky) {
  // Re-arming resets the count to 0.
  g_faults = FaultPlan{nth, kind, sticky, 0};
  armed_ = true;
}

void FileFaults::Disarm() { armed_ = false; }

int FileFaults::Calls() { return g_faults.calls; }

int FileFaults::Hit(size_t n, size_t* partial) {
  *partial = 0;
  if (!armed_) return 0;
  const int call = ++g_faults.calls;
  // Every call made while armed is counted, whether it fails or not. With nth 3 and no sticky,
  // calls 1 and 2 pass, call 3 fails, and calls from 4 on pass again. With sticky, call 3 and
  // every later call fail.
  if (g_faults.nth == 0 || call < g_faults.nth || (call > g_faults.nth && !g_faults.sticky)) return 0;
  switch (g_faults.kind) {
    case Kind::kError:
      return EIO;
    case Kind::kNoSpace:
      return ENOSPC;
    case Kind::kShort:
      *partial = n / 2;
      return ENOSPC;
  }
  return EIO;
}

// The object closes its own descriptor before taking the other's; the self-check keeps a self-move
// from closing its only descriptor.
SysFile& SysFile::operator=(SysFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int SysFile::Open(const std::string& path, Mode mode, bool exclusive) {
  // Any descriptor held before is closed first, so a failed Open leaves the object closed.
  Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::kOpenExisting:
      flags |= O_RDWR;
      break;
    case Mode::kCreateOrTruncate:
      flags |= O_RDWR | O_CREAT;
      break;
    case Mode::kReadOnly:
      flags |= O_RDONLY;
      break;
  }
  // Without O_CREAT, kOpenExisting and kReadOnly fail on a missing file with ENOENT, which is the
  // file-not-found code. The 0666 mode is further narrowed by the process umask.
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return SystemErrorCode(errno);
  struct stat st{};
  // A folder can be opened read-only, so it is rejected here with access denied instead of being
  // treated as a file.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return err::kAccessDenied;
  }
  // A lock held by another descriptor fails at once instead of waiting, and the descriptor is
  // closed so nothing stays open.
  if (exclusive && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int code = SystemErrorCode(errno);
    ::close(fd);
    return code;
  }
  // Truncate only once the lock is held, so a file in use is never emptied.
  if (mode == Mode::kCreateOrTruncate && ::ftruncate(fd, 0) != 0) {
    int code = SystemErrorCode(errno);
    ::close(fd);
    return code;
  }
  fd_ = fd;
  return 0;
}

int SysFile::ReadAt(int64_t offset, void* buffer, size_t n, size_t* got) const {
  *got = 0;
  if (fd_ < 0) return err::kInvalidHandle;
  auto* p = static_cast<char*>(buffer);
  while (*got < n) {
    // pread may return fewer bytes than asked, so the loop continues from *got. EINTR retries, and
    // 0 means the end of the file. After an error, *got still tells how many bytes were read
    // before it.
    ssize_t r = ::pread(fd_, p + *got, n - *got, static_cast<off_t>(offset + *got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return SystemErrorCode(errno);
    }
    if (r == 0) break;
    *got += static_cast<size_t>(r);
  }
  return 0;
}

int SysFile::WriteAt(int64_t offset, const void* buffer, size_t n) const {
  if (fd_ < 0) return err::kInvalidHandle;
  const auto* p = static_cast<const char*>(buffer);
  size_t partial = 0;
  // An injected fault puts down at most one pwrite of the partial bytes from the start, then
  // reports the fault. If that pwrite fails, its own errno is reported instead.
  if (const int fault = FileFaults::Hit(n, &partial)) {
    if (partial > 0 && ::pwrite(fd_, p, partial, static_cast<off_t>(offset)) < 0) return SystemErrorCode(errno);
    return SystemErrorCode(fault);
  }
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return SystemErrorCode(errno);
    }
    // A write of zero bytes would make the loop spin forever, so it ends as a disk write error.
    if (w == 0) return err::kDiskWrite;
    done += static_cast<size_t>(w);
  }
  return 0;
}

int SysFile::Size(int64_t* size) const {
  *size = 0;
  if (fd_ < 0) return err::kInvalidHandle;
  struct stat st{};
  if (::fstat(fd_, &st) != 0) return SystemErrorCode(errno);
  *size = st.st_size;
  return 0;
}

int SysFile::Truncate(int64_t size) const {
  if (fd_ < 0) return err::kInvalidHandle;
  size_t partial = 0;
  if (const int fault = FileFaults::Hit(0, &partial)) return SystemErrorCode(fault);
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return SystemErrorCode(errno);
  return 0;
}

int SysFile::Sync() const {
  if (fd_ < 0) return err::kInvalidHandle;
  size_t partial = 0;
  if (const int fault = FileFaults::Hit(0, &partial)) return SystemErrorCode(fault);
  if (::fsync(fd_) != 0) return SystemErrorCode(errno);
  return 0;
}

int SysFile::Close() {
  if (fd_ < 0) return 0;
  // fd_ is cleared before close is tried, so even after a failed close the object counts as
  // closed, and a second Close answers 0.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return SystemErrorCode(errno);
  return 0;
}

std::string FullPathOf(const std::string& name) {
  std::string path = name;
  // Relative names are joined to the current folder; when that folder cannot be read, the name
  // comes back unchanged.
  if (path.empty() || path[0] != '/') {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf) == nullptr) return name;
    std::string dir(buf);
    if (dir.empty() || dir.back() != '/') dir += '/';
    path = dir + name;
  }
  std::vector<std::string> parts;
  size_t i = 0;
  // The loop runs once past the last '/', so the final component is handled too. Empty and "."
  // components drop out, and ".." removes the previous component but never goes above the root.
  // With the current folder /home/a, "../b/./c" gives /home/b/c.
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

namespace {

bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = a.size();
  // Lengths must match first; then each byte pair is compared through tolower.
  if (std::strlen(b) != n) return false;
  for (size_t k = 0; k < n; ++k) {
    if (std::tolower(static_cast<unsigned char>(a[k])) !=
        std::tolower(static_cast<unsigned char>(b[k]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

namespace {

// The entry of a folder whose name equals `name` but for letter case (the
// first in byte order when several do); empty for none.
std::string EntryNoCase(const std::string& folder, const std::string& name) {
  std::string best;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      // Every entry is read and the smallest matching name in byte order is kept, so the answer
      // does not depend on readdir's order. A folder that cannot be opened gives an empty answer.
      if (EqualNoCase(name, e->d_name) && (best.empty() || best > e->d_name)) best = e->d_name;
    }
    ::closedir(d);
  }
  return best;
}

}  // namespace

std::string ResolvePathNoCase(const std::string& path) {
  struct stat st{};
  // A path that exists as written is returned unchanged, so an exact match beats any case variant.
  if (::stat(path.c_str(), &st) == 0) return path;
  // Mostly only the file's own name differs in letter case: when its folder
  // is there as written, that folder alone is searched.
  const size_t slash = path.find_last_of('/');
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  // A bare name is looked up in ".", and a name directly under the root is looked up in "/".
  const std::string folder =
      slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
  if (!leaf.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    const std::string best = EntryNoCase(folder, leaf);
    // When nothing matches, the path is answered as given.
    if (best.empty()) return path;
    return slash == std::string::npos ? best : path.substr(0, slash + 1) + best;
  }
  // Otherwise each component is resolved in turn from the start. A component that exists as
  // written is kept, and any other is replaced by its case match in the folder resolved so far.
  // The first component with no match gives back the original path.
  std::string resolved = path[0] == '/' ? "" : ".";
  size_t i = path[0] == '/' ? 1 : 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    std::string dir = resolved.empty() ? "/" : resolved;
    std::string candidate = (resolved == "/" ? "" : resolved) + "/" + part;
    if (::stat(candidate.c_str(), &st) != 0) {
      const std::string best = EntryNoCase(dir, part);
      if (best.empty()) return path;
      candidate = (resolved == "/" ? "" : resolved) + "/" + best;
    }
    resolved = candidate;
  }
  // Relative paths were built from ".", and the leading "./" is taken off again. For example, in a
  // folder "data" holding "file.txt", the path "Data/FILE.txt" resolves through "./data/file.txt"
  // to "data/file.txt".
  if (path[0] != '/' && resolved.rfind("./", 0) == 0) resolved = resolved.substr(2);
  return resolved;
}

}  // namespace sv
