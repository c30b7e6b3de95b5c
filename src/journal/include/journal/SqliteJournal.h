#pragma once

#include "core/UpdateJournal.h"
#include "journal/HistoryEntry.h"
#include "journal/JournalFiles.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class JournalStore;
class QLockFile;
class ShopHistory;

// The journal on one bench: an SQLite file in the user's data folder, shared by the window and
// the command line, with a write-ahead log. The unit's facts and a record's end are on the disk
// when the call returns, so neither a killed program nor a crashed computer loses them; a step's
// start or end survives a killed program at once and reaches the disk with the next of those.
// One program at a time holds it (a lock file beside it names the holder's process); it is
// opened at its first use, or by open().
class SqliteJournal : public UpdateJournal {
 public:
  // `folder`: where the journal lives (DefaultJournalFolder()); `imagesFolder`: where the
  // firmware images are read from, for their checksums (empty: the working folder).
  SqliteJournal(QString folder, QString imagesFolder);
  ~SqliteJournal() override;
  SqliteJournal(const SqliteJournal&) = delete;
  SqliteJournal& operator=(const SqliteJournal&) = delete;

  // Opens the journal for this program: makes the folder, takes the lock, opens or makes the
  // database and upgrades an older one. False with `problem` (the path and the reason);
  // a later call tries again.
  bool open(std::string& problem);
  QString path() const;

  // Copies each record to the shop's database too: when the journal opens, when identification
  // looks for unfinished records (which then include those cut on other benches, taken into
  // this journal when one is finished here), before the update first changes the unit, before
  // each reboot and when the update ends. The journal stays first; the shop's
  // copy never holds the update up for longer than its connection time-out once.
  void setShop(ShopHistory* shop);

  bool hold(const UnitFacts& facts, std::string& problem) override;
  std::vector<UnfinishedUpdate> unfinished() override;
  bool resume(const std::string& id, std::string& problem) override;
  void close(const UpdateOutcome& outcome) override;
  void released(bool lockAsFound) override;
  void readAfter(const UnitFacts& facts) override;
  void stepStarted(UpdateStep step) override;
  void stepEnded(UpdateStep step, const StepOutcome& outcome) override;

 private:
  // The record this run writes into, and what its steps so far say about the unit.
  struct Record {
    std::string id;
    bool resumed = false;        // an earlier run's record, taken over to be finished
    bool updateStarted = false;  // a step after identification started
    bool valuesAtRisk = false;   // the first reboot may have run
    bool locked = false;         // the unit was found locked
    bool open = true;            // something may still be owed to the unit
    int lastSeq = 0;
  };
  struct RunningStep {
    UpdateStep step;
    std::int64_t startedMs;
    int seq = 0;  // 0: not written (no record yet)
  };

  bool openDatabase(QString& problem);
  bool insertRecord(const UnitFacts& facts, std::string& problem);
  void writeStepStart(RunningStep& step);
  void dropRecord(const Record& record);
  std::string problemText(const QString& reason) const;
  void exchangeWithShop(bool refresh);

  QString folder_;
  QString imagesFolder_;
  QString connection_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<JournalStore> store_;
  std::optional<Record> current_;  // the run's record while the update or its finishing runs
  std::optional<Record> last_;     // the run's record after the update ended
  std::optional<RunningStep> running_;
  ShopHistory* shop_ = nullptr;
};

// The history of the journal in `folder`, newest first, handed to `each` one update at a time;
// only the records of `serialNumber` when given. Reads beside a program that holds the journal.
// A folder without a journal has an empty history. False with `problem` (the path and the
// reason) when it cannot be read.
bool ReadJournalHistory(const QString& folder, const std::optional<std::string>& serialNumber,
                        const std::function<void(const HistoryEntry&)>& each, std::string& problem);
// The same, gathered.
bool ReadJournalHistory(const QString& folder, const std::optional<std::string>& serialNumber,
                        std::vector<HistoryEntry>& entries, std::string& problem);
