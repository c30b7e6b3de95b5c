/*
 * Works out where the journal lies, restricts who can read it, and sums up the image files for a
 * record. The user's data folder leads to the program's folder, a subfolder of it for simulated
 * runs, and the journal file inside. An empty folder stands for "none found" and is passed on as
 * empty. KeepJournalPrivate() expects the folder to exist, since it creates only the file.
 */
#include "journal/JournalFiles.h"

#include "LocalPath.h"
#include "Sha256.h"

#include "update/FlashProgramming.h"

#include <cstdlib>
#include <fstream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
constexpr char kJournalFileName[] = "journal.sqlite";
constexpr char kDataFolderName[] = "vxi11-updater";

// `name` inside `folder`, as the journal has always named it: one '/' between them.
std::string Inside(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string path = folder;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  // "/data//" becomes "/data/journal.sqlite"; the root already ends in its slash and gets no
  // second one.
  if (path != "/") path += '/';
  return path + name;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : std::string();
}

// The user's data folder, as the toolkit's "generic data location" gave it, so that the
// journals of earlier versions are found where they are.
std::string UserDataFolder() {
#ifdef _WIN32
  std::string folder = Environment("LOCALAPPDATA");
  for (char& c : folder)
    if (c == '\\') c = '/';
  return folder;
#else
  const std::string dataHome = Environment("XDG_DATA_HOME");
  if (!dataHome.empty()) return dataHome;
  std::string home = Environment("HOME");
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // Without a usable home the path starts at the root, so outside Windows the result is not empty.
  if (home.empty() || home == "/") return "/.local/share";
  return home + "/.local/share";
#endif
}

std::string FileChecksum(const std::string& path) {
  std::ifstream file(LocalPath(path), std::ios::binary);
  if (!file) return std::string();
  Sha256 hash;
  char buffer[65536];
  // The last read is usually short and fails, yet leaves bytes to add: 150000 bytes come as 65536,
  // 65536 and 18928.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
    hash.add(buffer, static_cast<std::size_t>(file.gcount()));
  // Tells a read error from the end of the file; otherwise the sum of a part would pass for the
  // whole.
  if (file.bad()) return std::string();
  return hash.hex();
}
}  // namespace

std::string JournalFilePath(const std::string& folder) {
  return Inside(folder, kJournalFileName);
}

std::string NativePath(const std::string& path) {
#ifdef _WIN32
  std::string native = path;
  for (char& c : native)
    if (c == '/') c = '\\';
  return native;
#else
  return path;
#endif
}

std::string DefaultJournalFolder() {
  const std::string data = UserDataFolder();
  if (data.empty()) return std::string();
  return Inside(data, kDataFolderName);
}

std::string JournalFolder(bool simulated) {
  const std::string folder = DefaultJournalFolder();
  // Tested before the subfolder is added, or an empty folder would turn into a relative path.
  if (!simulated || folder.empty()) return folder;
  return Inside(folder, "simulated");
}

void KeepJournalPrivate(const std::string& folder) {
#ifdef _WIN32
  (void)folder;
#else
  // Takes the group's and others' rights away, and gives none: a folder or file made
  // read-only stays so, for the journal to report.
  const auto keep = [](const std::string& path, int flags, mode_t mask) {
    // A symbolic link is not followed, and check and change both act on this one descriptor.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status {};
    // With mask 0600, mode 0644 becomes 0600 and 0444 becomes 0400; another owner's file is left
    // alone.
    if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() &&
        (status.st_mode & 07777 & ~mask) != 0)
      ::fchmod(fd, status.st_mode & mask);
    ::close(fd);
  };
  keep(folder, O_RDONLY | O_DIRECTORY, 0700);
  const std::string journal = JournalFilePath(folder);
  // Made only if absent, with owner rights from the start.
  const int made =
      ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (made >= 0) ::close(made);
  // SQLite's companion files are included; one that does not exist is skipped.
  for (const char* end : {"", "-wal", "-shm", "-journal"}) keep(journal + end, O_RDONLY, 0600);
#endif
}

std::string ImageChecksums(const std::string& folder) {
  std::string checksums;
  for (const std::string& name : FlashImageFileNames()) {
    if (!checksums.empty()) checksums += "; ";
    // An image that cannot be read to its end is listed as missing too.
    const std::string sum = FileChecksum(Inside(folder, name));
    checksums += name + (sum.empty() ? " missing" : " sha256:" + sum);
  }
  return checksums;
}
