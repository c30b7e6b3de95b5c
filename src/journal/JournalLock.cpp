/*
 * Keeps a folder's journal to one program at a time, with one implementation for Windows and one
 * for POSIX. Take opens or creates the lock file, asks for the system's lock without waiting, and
 * writes pid, program and computer into the file once the lock is held; a refused program reads
 * those lines to say who is in the way. The lock lasts as long as the JournalLock object. Its
 * destructor empties the file on Windows but removes it on POSIX, which is why Take there also
 * checks that the file it locked still has its name.
 */
#include "JournalLock.h"

#include "RecordStamps.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
constexpr char kLockFileName[] = "journal.lock";
constexpr char kCannotBeMade[] = "the lock file cannot be made";
constexpr char kCannotBeWritten[] = "the folder cannot be written";

// What the file says of its holder: "<pid>\n<program>\n<computer>\n".
std::string HolderInfo() {
#ifdef _WIN32
  const unsigned long pid = GetCurrentProcessId();
#else
  const long pid = static_cast<long>(getpid());
#endif
  return std::to_string(pid) + "\n" + ProgramName() + "\n" + BenchName() + "\n";
}

// "update6210 (process 4242) on this bench", from what the holder wrote.
std::string Holder(const std::string& info) {
  // The lines are read in the order HolderInfo writes them; a missing one stays empty.
  std::istringstream lines(info);
  std::string pid;
  std::string program;
  std::string host;
  std::getline(lines, pid);
  std::getline(lines, program);
  std::getline(lines, host);
  char* end = nullptr;
  const long number = std::strtol(pid.c_str(), &end, 10);
  // Only a whole positive number counts as a holder: "4242" goes on, while "42x" or an empty file,
  // as it is between being cut and written, gives "another program".
  if (pid.empty() || *end != '\0' || number <= 0) return "another program";
  const std::string where = host.empty() || host == BenchName() ? "this bench" : host;
  return (program.empty() ? std::string("a program") : program) + " (process " +
         std::to_string(number) + ") on " + where;
}

std::string InUse(const std::string& info) {
  return "in use by " + Holder(info) + "; two programs never update at once on one bench";
}

std::string BaseName(const std::string& path) {
  // Either separator counts, so "C:\tools/a.exe" gives "a.exe"; a path without one comes back
  // whole.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

#ifdef _WIN32

namespace {
// The byte the lock takes, far beyond what the file holds, so that the holder's lines stay
// readable by the program that is refused.
constexpr DWORD kLockedByteHigh = 1;

std::wstring Wide(const std::string& utf8) {
  // The first call only measures. The length is passed in, so no terminating zero is counted or
  // converted.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string ReadAll(HANDLE file) {
  char buffer[512];
  DWORD read = 0;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  // A single read of at most 512 bytes; a failed one gives an empty text, which Holder turns into
  // "another program".
  if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) return std::string();
  return std::string(buffer, read);
}

bool Rewrite(HANDLE file, const std::string& text) {
  DWORD written = 0;
  // SetEndOfFile cuts the file at the file pointer, so the pointer has to go to 0 first. A short
  // write counts as a failure.
  return SetFilePointer(file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
         SetEndOfFile(file) &&
         WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}
}  // namespace

struct JournalLock::Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
};

std::unique_ptr<JournalLock> JournalLock::Take(const std::string& folder, std::string& reason) {
  const std::string path = folder + "/" + kLockFileName;
  // Every kind of sharing is allowed, so a second program can open the file and read its holder;
  // what keeps it out is the byte lock below, not this open.
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = GetLastError() == ERROR_ACCESS_DENIED ? kCannotBeWritten : kCannotBeMade;
    return nullptr;
  }
  OVERLAPPED at{};
  // OffsetHigh counts in steps of 4 GiB, so 1 puts the locked byte at offset 4,294,967,296.
  at.OffsetHigh = kLockedByteHigh;
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    // The holder's lines are read through this handle, so it is closed only afterwards.
    reason = GetLastError() == ERROR_LOCK_VIOLATION ? InUse(ReadAll(file)) : kCannotBeMade;
    CloseHandle(file);
    return nullptr;
  }
  if (!Rewrite(file, HolderInfo())) {
    reason = kCannotBeWritten;
    CloseHandle(file);
    return nullptr;
  }
  auto handle = std::make_unique<Handle>();
  handle->file = file;
  return std::unique_ptr<JournalLock>(new JournalLock(std::move(handle)));
}

JournalLock::~JournalLock() {
  // The file stays, empty: another program may have it open to read who held it.
  Rewrite(handle_->file, std::string());
  OVERLAPPED at{};
  // The offset and the length of one byte must be those Take locked: UnlockFileEx releases only a
  // region that matches exactly.
  at.OffsetHigh = kLockedByteHigh;
  UnlockFileEx(handle_->file, 0, 1, 0, &at);
  CloseHandle(handle_->file);
}

std::string ProgramName() {
  wchar_t path[MAX_PATH];
  const DWORD size = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A size of MAX_PATH means that the path was cut off, so no name is given rather than a wrong
  // one; Holder then says "a program".
  if (size == 0 || size == MAX_PATH) return std::string();
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(size), utf8.data(), bytes, nullptr,
                      nullptr);
  std::string name = BaseName(utf8);
  // The ending is matched in any case, and a file called just ".exe" keeps its name.
  if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
    name.resize(name.size() - 4);
  return name;
}

#else

namespace {
std::string ReadAll(int fd) {
  std::string text;
  char buffer[512];
  ssize_t read = 0;
  // The text's own length is the next offset, so the descriptor's position is never used; reading
  // stops at the end of the file or once 4096 bytes are held.
  while ((read = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0 &&
         text.size() < 4096)
    text.append(buffer, static_cast<std::size_t>(read));
  return text;
}

bool Rewrite(int fd, const std::string& text) {
  // Cut to nothing first, so that a shorter text leaves no tail of the previous holder's.
  return ::ftruncate(fd, 0) == 0 &&
         ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

// The path still names the file `fd` locked: its last holder removes it before letting go, so
// a lock taken on the file it removed holds nothing.
bool StillNamed(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  // Device and inode together identify a file, so a new file made under the same path does not
  // pass for the locked one.
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

const char* OpenFailure(int error) {
  return error == EACCES || error == EPERM || error == EROFS ? kCannotBeWritten : kCannotBeMade;
}
}  // namespace

struct JournalLock::Handle {
  int fd = -1;
  // Kept for the destructor, which removes the file by its name.
  std::string path;
};

std::unique_ptr<JournalLock> JournalLock::Take(const std::string& folder, std::string& reason) {
  const std::string path = folder + "/" + kLockFileName;
  // A few tries: each lost race with a holder that just let go is taken again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // An flock lock belongs to the open file and is shared by inherited descriptors; O_CLOEXEC
    // keeps a program started from this one from holding the lock on after it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      reason = OpenFailure(errno);
      return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      reason = errno == EWOULDBLOCK ? InUse(ReadAll(fd)) : kCannotBeMade;
      ::close(fd);
      return nullptr;
    }
    // Without this check two programs could both hold a lock: B opens the file, A removes it and
    // lets go, B locks the removed file, and C makes and locks a new one.
    if (!StillNamed(fd, path)) {
      ::close(fd);
      continue;
    }
    if (!Rewrite(fd, HolderInfo())) {
      reason = kCannotBeWritten;
      ::close(fd);
      return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->fd = fd;
    handle->path = path;
    return std::unique_ptr<JournalLock>(new JournalLock(std::move(handle)));
  }
  reason = kCannotBeMade;
  return nullptr;
}

JournalLock::~JournalLock() {
  // Removed while still locked, so that no program is left holding a lock on a removed file.
  ::unlink(handle_->path.c_str());
  ::close(handle_->fd);
}

std::string ProgramName() {
  char path[4096];
  // readlink adds no terminating zero, so the name is built from the size it returns.
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (size <= 0) return std::string();
  return BaseName(std::string(path, static_cast<std::size_t>(size)));
}

#endif

// Take calls this only with a file that is open, locked and written, so the destructor uses the
// handle without checking it.
JournalLock::JournalLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
