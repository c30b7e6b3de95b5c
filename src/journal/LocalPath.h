#pragma once

#include <filesystem>
#include <string>

// A path of the journal's (bytes; UTF-8 on Windows) for the standard library's file calls.
inline std::filesystem::path LocalPath(const std::string& path) {
#ifdef _WIN32
  return std::filesystem::u8path(path);
#else
  return std::filesystem::path(path);
#endif
}
