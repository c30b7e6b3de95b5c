#pragma once

// What the tests need of the system that POSIX systems and Windows spell differently.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

// Makes a new folder named by `pattern`, whose last six characters "XXXXXX" are replaced; false
// when none could be made.
inline bool MakeTemporaryFolder(std::string& pattern) {
#ifdef _WIN32
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = pattern;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i)
      name[i] = kLetters[random() % (sizeof kLetters - 1)];
    std::error_code error;
    if (std::filesystem::create_directory(name, error)) {
      pattern = name;
      return true;
    }
  }
  return false;
#else
  return ::mkdtemp(pattern.data()) != nullptr;
#endif
}

inline void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetEnvironment(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

// The folder where the programs keep their user's data: XDG_DATA_HOME, or on Windows the local
// application data folder.
inline void SetUserDataFolder(const std::string& folder) {
#ifdef _WIN32
  SetEnvironment("LOCALAPPDATA", folder);
#else
  SetEnvironment("XDG_DATA_HOME", folder);
#endif
}

// A pipe, in binary mode on Windows; 0 when made, as pipe(2) returns.
inline int OpenPipe(int (&fds)[2]) {
#ifdef _WIN32
  return _pipe(fds, 4096, _O_BINARY);
#else
  return ::pipe(fds);
#endif
}
