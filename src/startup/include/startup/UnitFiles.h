#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The unit's files that an update reads: the three firmware images and the nine web pages, each
// with its full path and whether it is there and fit for use. An image also says what it holds
// and, when it would stop the update, why. Paths are bytes in the file system's encoding.
struct UnitFile {
  std::string path;
  bool found = false;
  bool usable = false;  // found, and for an image: ready to be written
  std::string details;  // an image's area, revision, date, size and CRC-32, and what is wrong
};

// The unit's files in `folder` (the working folder when empty), the images first.
std::vector<UnitFile> CheckUnitFiles(const std::string& folder);

// Where the images and web pages are read from. A folder named (--files) is taken as it is. Else
// the working folder, when it holds the three images; else the installed unit files' folder,
// when that holds them, so that a program started in any folder finds the files it came with.
struct FilesFolderChoice {
  std::string folder;  // empty: the working folder
  // Set when the installed folder was taken: says which, for the operator.
  std::string note;
};
FilesFolderChoice ChooseFilesFolder(const std::string& named, const std::string& installedFolder);

// Writes one line per file: "found", "missing" or "bad", its path, and for an image what it
// holds. True when every file is usable.
bool ReportUnitFiles(const std::vector<UnitFile>& files, std::FILE* out);
