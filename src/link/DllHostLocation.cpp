// Where the host of a 32-bit interface library is, and what runs it on this system.
#include "link/DllHostLibrary.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr char kHostProgram[] = "vxi11-dll-host.exe";
// The installed programs' library folder, from the programs' own folder.
constexpr char kInstalledHostFolder[] = "../lib/vxi11-updater";
// The longest a call may be given with UPDATER_DLL_HOST_TIMEOUT_MS: an hour.
constexpr long kLongestCallTimeoutMs = 3600000;

fs::path ProgramFolder() {
#ifdef _WIN32
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return fs::path(path).parent_path();
#else
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path();
#endif
}

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

bool FindHost(fs::path& host, std::string& problem) {
  const std::string named = Environment("UPDATER_DLL_HOST");
  if (!named.empty()) {
    host = fs::u8path(named);
    if (IsFile(host)) return true;
    problem = "UPDATER_DLL_HOST names " + named + ", which is not there";
    return false;
  }
  const fs::path folder = ProgramFolder();
  for (const fs::path& candidate :
       {folder / kHostProgram, folder / kInstalledHostFolder / kHostProgram}) {
    if (IsFile(candidate)) {
      host = candidate.lexically_normal();
      return true;
    }
  }
  problem = std::string("no ") + kHostProgram + " beside the program (" + folder.u8string() +
            ") nor in " + (folder / kInstalledHostFolder).lexically_normal().u8string() +
            "; UPDATER_DLL_HOST may name it";
  return false;
}

// UPDATER_DLL_HOST_TIMEOUT_MS: digits only, 1 to an hour.
bool CallTimeout(int& timeoutMs, std::string& problem) {
  const std::string text = Environment("UPDATER_DLL_HOST_TIMEOUT_MS");
  if (text.empty()) return true;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || value > kLongestCallTimeoutMs) {
      value = 0;
      break;
    }
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kLongestCallTimeoutMs) {
    problem = "UPDATER_DLL_HOST_TIMEOUT_MS takes a number of milliseconds from 1 to 3600000";
    return false;
  }
  timeoutMs = static_cast<int>(value);
  return true;
}

#ifndef _WIN32
// An executable `name` in a folder of the PATH.
bool OnPath(const std::string& name, fs::path& found) {
  const std::string path = Environment("PATH");
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const fs::path candidate = fs::path(path.substr(start, end - start)) / name;
    if (end > start && IsFile(candidate) && ::access(candidate.c_str(), X_OK) == 0) {
      found = candidate;
      return true;
    }
    start = end + 1;
  }
  return false;
}

// The wine prefix the host runs in: the program's own, in the user's cache folder.
bool WinePrefix(fs::path& prefix, std::string& problem) {
  std::string cache = Environment("XDG_CACHE_HOME");
  if (cache.empty() || cache.front() != '/') {
    const std::string home = Environment("HOME");
    if (home.empty()) {
      problem = "no cache folder for the wine prefix: neither XDG_CACHE_HOME nor HOME is set";
      return false;
    }
    cache = home + "/.cache";
  }
  prefix = fs::path(cache) / "vxi11-updater" / "wine-prefix";
  std::error_code error;
  fs::create_directories(prefix, error);
  if (error) {
    problem = "the wine prefix " + prefix.string() + " cannot be made: " + error.message();
    return false;
  }
  fs::permissions(prefix, fs::perms::owner_all, error);
  return true;
}

// A Linux path as the wine process sees it: on drive Z:, wine's view of the root.
std::string WinePath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}
#endif

}  // namespace

bool FindDllHost(const std::string& libraryFile, const std::string& workingFolder,
                 DllHostCommand& command, std::string& problem) {
  std::error_code error;
  const fs::path library = fs::absolute(fs::u8path(libraryFile), error).lexically_normal();
  if (error || !IsFile(library)) {
    problem = "--interface-library: no file " + libraryFile;
    return false;
  }
  fs::path host;
  if (!FindHost(host, problem) || !CallTimeout(command.callTimeoutMs, problem)) return false;
  command.libraryFile = library.u8string();
  command.hostProgram = host.u8string();
  command.process.workingFolder = workingFolder;
#ifdef _WIN32
  command.process.arguments = {host.u8string(), library.u8string()};
#else
  fs::path wine;
  if (!OnPath("wine", wine)) {
    problem = "--interface-library needs wine (32-bit) to run " + std::string(kHostProgram) +
              ", and none is on the PATH (Debian: dpkg --add-architecture i386; apt-get update; "
              "apt-get install wine wine32:i386)";
    return false;
  }
  fs::path prefix;
  if (!WinePrefix(prefix, problem)) return false;
  command.underWine = true;
  command.process.arguments = {wine.string(), host.string(), WinePath(library)};
  command.process.environment = {"WINEPREFIX=" + prefix.string(), "WINEARCH=win32",
                                 "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml="};
#endif
  return true;
}
