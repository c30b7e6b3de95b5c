#pragma once

#include <memory>
#include <string>

// The lock that keeps a second program on this bench from writing the journal: a file beside
// it, locked by the operating system for as long as the program holds it (flock on POSIX,
// LockFileEx on Windows), so that a program that ended in any way, killed included, leaves no
// lock behind. The file names the holder's program, process and computer for the message.
class JournalLock {
 public:
  // Takes the lock in `folder`. Null with `reason` when another program holds it (naming it)
  // or the lock file cannot be made.
  static std::unique_ptr<JournalLock> Take(const std::string& folder, std::string& reason);
  ~JournalLock();
  JournalLock(const JournalLock&) = delete;
  JournalLock& operator=(const JournalLock&) = delete;

 private:
  struct Handle;
  explicit JournalLock(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// This program's name as the lock names it: its file's name without a ".exe".
std::string ProgramName();
