#pragma once

#include <QString>

#include <memory>
#include <string>

class QLockFile;

// The journal's files in its folder, and what the journal records of the files an update
// writes.

// "<folder>/journal.sqlite".
QString JournalFilePath(const QString& folder);

// The folder the journal lives in: "vxi11-updater" in the user's data folder ($XDG_DATA_HOME,
// by default ~/.local/share; the application data folder on Windows). Empty when the system
// names none.
QString DefaultJournalFolder();
// The journal of real units, or the simulated mode's own ("simulated" inside the default
// folder), so that a simulated unit's record is never offered to a real unit.
QString JournalFolder(bool simulated);

// Takes the lock that keeps a second program on this bench from writing the journal. Empty
// with `reason` when another program holds it (naming its process) or it cannot be made. A
// lock left by a program that no longer runs is taken over.
std::unique_ptr<QLockFile> TakeJournalLock(const QString& folder, QString& reason);

// The SHA-256 checksums of the three firmware images in `folder` (empty: the working folder):
// "M6170ABoot.bin sha256:1f0c...; ..."; a file that cannot be read is named "missing".
std::string ImageChecksums(const QString& folder);
