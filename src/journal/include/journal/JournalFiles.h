#pragma once

#include <string>

// The journal's files in its folder, and what the journal records of the files an update
// writes. Paths are bytes as the system names them (UTF-8 on Windows), with '/' between names.

// "<folder>/journal.sqlite".
std::string JournalFilePath(const std::string& folder);
// `path` as the system writes it: with '\' on Windows.
std::string NativePath(const std::string& path);

// The folder the journal lives in: "vxi11-updater" in the user's data folder ($XDG_DATA_HOME,
// by default ~/.local/share; %LOCALAPPDATA% on Windows). Empty when the system names none.
std::string DefaultJournalFolder();
// The journal of real units, or the simulated mode's own ("simulated" inside the default
// folder), so that a simulated unit's record is never offered to a real unit.
std::string JournalFolder(bool simulated);

// Keeps the journal in `folder` to its user alone (not on Windows, where the user's data folder
// is the user's already): the folder 0700, the journal's file (made now when it is not there
// yet, so that SQLite's log files, which take its mode, follow) and its log files 0600. A file
// or folder this user does not own is left as it is; a symbolic link is never followed.
void KeepJournalPrivate(const std::string& folder);

// The SHA-256 checksums of the three firmware images in `folder` (empty: the working folder):
// "M6170ABoot.bin sha256:1f0c...; ..."; a file that cannot be read is named "missing".
std::string ImageChecksums(const std::string& folder);
