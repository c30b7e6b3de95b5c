/*
 * Reads a folder's journal into history entries: the second overload opens the database, brings
 * its schema up to date and has JournalStore hand over the entries one by one, while the first
 * collects copies of them in a vector.
 */
#include "journal/SqliteJournal.h"

#include "JournalSchema.h"
#include "JournalStore.h"
#include "LocalPath.h"
#include "SqliteDatabase.h"

#include <system_error>

bool ReadJournalHistory(const std::string& folder, const std::optional<std::string>& serialNumber,
                        std::vector<HistoryEntry>& entries, std::string& problem) {
  entries.clear();
  return ReadJournalHistory(
      folder, serialNumber, [&entries](const HistoryEntry& entry) { entries.push_back(entry); },
      problem);
}

bool ReadJournalHistory(const std::string& folder, const std::optional<std::string>& serialNumber,
                        const std::function<void(const HistoryEntry&)>& each,
                        std::string& problem) {
  const std::string path = JournalFilePath(folder);
  std::error_code error;
  // A folder without a journal file has an empty history: this returns true before any database is
  // opened.
  if (!std::filesystem::exists(LocalPath(path), error)) return true;
  std::string reason;
  const std::unique_ptr<SqliteDatabase> db = SqliteDatabase::Open(path, reason);
  if (db && PrepareJournalSchema(*db, reason) &&
      JournalStore(*db).history(serialNumber, each, reason))
    return true;
  problem = NativePath(path) + ": " + reason;
  return false;
}
