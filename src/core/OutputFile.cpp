/*
 * Replaces or extends a file by building its whole new content in a temporary file beside it and
 * renaming that over the target, so a failure before the rename leaves the old file as it was.
 * Appending takes the same path, with the old bytes copied in first. Small wrappers cover the
 * differences between the systems' file calls. The target is checked before the work starts and
 * again just before the rename; a failure returns false with its reason in `problem`.
 */
#include "core/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
namespace fs = std::filesystem;

fs::path PathOf(const std::string& path) {
#ifdef _WIN32
  // Paths are taken as UTF-8 here; a plain narrow path would be read in the system's code page.
  return fs::u8path(path);
#else
  return fs::path(path);
#endif
}

std::string Reason(int error) {
  return std::strerror(error);
}

// A name in the folder of `target` that nothing has: ".<name>.<random>.tmp".
fs::path TemporaryBeside(const fs::path& target) {
  std::random_device random;
  // Two 32-bit draws form the upper and lower half of the tag. The target's own folder is used
  // because a rename cannot cross file systems.
  const unsigned long long tag =
      (static_cast<unsigned long long>(random()) << 32) ^ static_cast<unsigned long long>(random());
  fs::path temporary = target;
  temporary.replace_filename("." + target.filename().string() + "." + std::to_string(tag) + ".tmp");
  return temporary;
}

#ifdef _WIN32
int OpenNew(const fs::path& path, int) {
  // _O_EXCL makes the call fail when the name already exists, so an existing file is never opened
  // for writing.
  return ::_wopen(path.wstring().c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
}
int OpenOld(const fs::path& path) {
  return ::_wopen(path.wstring().c_str(), _O_RDONLY | _O_BINARY);
}
int WriteSome(int fd, const char* data, std::size_t size) {
  // One call takes at most 1 GiB, which keeps the count within the int returned; WriteAll loops
  // over the rest.
  return ::_write(fd, data, static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size));
}
int ReadSome(int fd, char* data, std::size_t size) {
  return ::_read(fd, data, static_cast<unsigned>(size));
}
bool Flush(int fd) {
  return ::_commit(fd) == 0;
}
int Close(int fd) {
  return ::_close(fd);
}
bool RenameOver(const fs::path& from, const fs::path& to) {
  return MoveFileExW(from.wstring().c_str(), to.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
#else
// `mode`: the permissions of the file it replaces, or 0666 under the umask for a new one.
int OpenNew(const fs::path& path, int mode) {
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
  // Set after opening, because the umask would strip bits from a mode given to open(); -1 leaves
  // the default.
  if (fd >= 0 && mode >= 0) ::fchmod(fd, static_cast<mode_t>(mode));
  return fd;
}
// O_NOFOLLOW: a link planted since the check is not read through either.
int OpenOld(const fs::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}
int WriteSome(int fd, const char* data, std::size_t size) {
  return static_cast<int>(::write(fd, data, size > 1u << 30 ? 1u << 30 : size));
}
int ReadSome(int fd, char* data, std::size_t size) {
  return static_cast<int>(::read(fd, data, size));
}
bool Flush(int fd) {
  return ::fsync(fd) == 0;
}
int Close(int fd) {
  return ::close(fd);
}
// rename() replaces a link at `to` itself, never the file it points to.
bool RenameOver(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}
#endif

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const int written = WriteSome(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A short write is no failure: the loop goes on with the remaining bytes. Only an error or a
    // count of zero ends it early.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The old file's bytes into `to`.
bool CopyOld(const fs::path& from, int to, std::string& problem) {
  const int fd = OpenOld(from);
  if (fd < 0) {
    problem = "it cannot be read: " + Reason(errno);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const int read = ReadSome(fd, buffer, sizeof buffer);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) problem = "it cannot be read: " + Reason(errno);
    if (read <= 0) {
      // Zero is the end of the file and a good copy; a negative count is a failed read.
      ok = read == 0;
      break;
    }
    if (!WriteAll(to, buffer, static_cast<std::size_t>(read))) {
      problem = "it cannot be written: " + Reason(errno);
      ok = false;
      break;
    }
  }
  Close(fd);
  return ok;
}

int ModeOf(const fs::path& path) {
#ifdef _WIN32
  (void)path;
  return -1;
#else
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return -1;
  // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file type.
  return static_cast<int>(status.st_mode & 07777);
#endif
}

bool Write(const std::string& path, const std::string& text, bool keepOld, std::string& problem) {
  problem = OutputFileProblem(path);
  if (!problem.empty()) return false;
  const fs::path target = PathOf(path);
  std::error_code error;
  const bool old = fs::exists(fs::symlink_status(target, error));
  const fs::path temporary = TemporaryBeside(target);
  const int fd = OpenNew(temporary, old ? ModeOf(target) : -1);
  if (fd < 0) {
    problem = "no file can be made in its folder: " + Reason(errno);
    return false;
  }
  // Old bytes are copied only when appending to a file that exists; otherwise the new text is the
  // whole content.
  bool ok = !(keepOld && old) || CopyOld(target, fd, problem);
  // Flushed before the rename, so that the target's name does not come to stand for data still
  // waiting to reach the disk.
  if (ok && !(WriteAll(fd, text.data(), text.size()) && Flush(fd))) {
    problem = "it cannot be written: " + Reason(errno);
    ok = false;
  }
  // Closed after a failure too, but then the earlier reason in `problem` is kept.
  if (Close(fd) != 0 && ok) {
    problem = "it cannot be written: " + Reason(errno);
    ok = false;
  }
  if (ok) {
    // A link planted meanwhile is refused all the same.
    problem = OutputFileProblem(path);
    ok = problem.empty();
  }
  if (ok && !RenameOver(temporary, target)) {
    problem = "it cannot be replaced: " + Reason(errno);
    ok = false;
  }
  if (!ok) fs::remove(temporary, error);
  return ok;
}
}  // namespace

std::string OutputFileProblem(const std::string& path) {
  std::error_code error;
  // A path with nothing at it passes: its status is neither a link nor an existing file, and
  // `error` takes the code instead of an exception.
  const fs::file_status status = fs::symlink_status(PathOf(path), error);
  if (fs::is_symlink(status)) return "it is a symbolic link, which is not followed";
  if (fs::exists(status) && !fs::is_regular_file(status)) return "it is not a plain file";
  return std::string();
}

bool WriteOutputFile(const std::string& path, const std::string& contents, std::string& problem) {
  return Write(path, contents, false, problem);
}

bool AppendToOutputFile(const std::string& path, const std::string& text, std::string& problem) {
  return Write(path, text, true, problem);
}
