#pragma once

#include "core/UpdateJournal.h"
#include "journal/HistoryEntry.h"
#include "journal/JournalFiles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class JournalLock;
class JournalStore;
class ShopHistory;
class ShopOutbox;
struct ShopRecord;
class SqliteDatabase;

// The journal on one bench: an SQLite file in the user's data folder, shared by the window and
// the command line, with a write-ahead log. The unit's facts and a record's end are on the disk
// when the call returns, so neither a killed program nor a crashed computer loses them; a step's
// start or end survives a killed program at once and reaches the disk with the next of those.
// One program at a time holds it (a lock file beside it names the holder's process); it is
// opened at its first use, or by open(). Paths are bytes (UTF-8 on Windows).
class SqliteJournal : public UpdateJournal {
 public:
  // `folder`: where the journal lives (DefaultJournalFolder()); `imagesFolder`: where the
  // firmware images are read from, for their checksums (empty: the working folder).
  SqliteJournal(std::string folder, std::string imagesFolder);
  ~SqliteJournal() override;
  SqliteJournal(const SqliteJournal&) = delete;
  SqliteJournal& operator=(const SqliteJournal&) = delete;

  // Opens the journal for this program: makes the folder, takes the lock, opens or makes the
  // database and upgrades an older one. False with `problem` (the path and the reason);
  // a later call tries again.
  bool open(std::string& problem);
  std::string path() const;

  // Copies each record to the shop's database too, from an outbox on a thread of its own
  // (started when the journal opens, which sends what an earlier run left waiting): before the
  // update first changes the unit, before each reboot, when the update ends and when a record
  // is closed. Identification's look for unfinished records includes those cut on other
  // benches, waiting at most kShopLookUpWaitMs for the shop, and one of them finished here is
  // taken into this journal. The journal stays first; the shop's copy never holds the update
  // up. `shop` outlives the journal.
  void setShop(ShopHistory* shop);
  // The name new records give their bench (ReadBenchName()); the computer's by default.
  void setBench(std::string name);

  bool hold(const UnitFacts& facts, std::string& problem) override;
  std::vector<UnfinishedUpdate> unfinished() override;
  bool resume(const std::string& id, std::string& problem) override;
  bool complete(const std::string& id, const UnitFacts& facts, std::string& problem) override;
  bool closeUnfinished(const std::string& id, const std::string& reason,
                       std::string& problem) override;
  std::optional<JournalRecord> runRecord() const override;
  std::string failedWrite() const override;
  void close(const RecordEnd& end) override;
  void released(const RecordRelease& release) override;
  void readAfter(const UnitFacts& facts) override;
  void stepStarted(UpdateStep step) override;
  void stepEnded(UpdateStep step, const StepOutcome& outcome) override;

 private:
  // The record this run writes into, as far as the journal keeps it.
  struct Record {
    std::string id;
    bool resumed = false;  // an earlier run's record, taken over to be finished
    JournalRecord kept;
    int lastSeq = 0;
    // A step after identification started: the unit may have been changed.
    bool updateStarted() const;
  };
  struct RunningStep {
    UpdateStep step;
    std::int64_t startedMs;
    int seq = 0;  // 0: not written (no record yet)
  };

  bool openDatabase(std::string& reason);
  bool insertRecord(const UnitFacts& facts, std::string& problem);
  bool takeFromShop(const std::string& id, std::string& problem);
  void writeStepStart(RunningStep& step);
  void dropRecord(const Record& record);
  std::string problemText(const std::string& reason) const;
  void noteFailedWrite(const std::string& reason);
  std::string onlyIdentified() const;
  void sendToShop();

  std::string folder_;
  std::string imagesFolder_;
  std::unique_ptr<JournalLock> lock_;
  std::unique_ptr<SqliteDatabase> db_;
  std::unique_ptr<JournalStore> store_;
  std::unique_ptr<ShopOutbox> outbox_;
  std::optional<Record> current_;  // the run's record while the update or its finishing runs
  std::optional<Record> last_;     // the run's record after the update ended
  std::optional<RunningStep> running_;
  ShopHistory* shop_ = nullptr;
  std::string bench_;
  std::vector<ShopRecord> elsewhere_;  // the shop's open records identification was given
  std::string failedWrite_;            // the first write the run's record lost, with the path
};

// The bench's name as set: `optionValue` when given, else the environment variable
// UPDATER_BENCH, else empty (the computer's name).
std::string BenchSetting(const std::string& optionValue);
// The name records give the bench: `setting` (bytes, one a character), or the computer's name
// when it is empty. False
// with `problem` for a name longer than kMaxBenchNameBytes or with control characters.
bool ReadBenchName(const std::string& setting, std::string& name, std::string& problem);
constexpr std::size_t kMaxBenchNameBytes = 64;

// How long identification waits for the shop's open records (records cut on other benches).
constexpr int kShopLookUpWaitMs = 1500;

// The history of the journal in `folder`, newest first, handed to `each` one update at a time;
// only the records of `serialNumber` when given. Reads beside a program that holds the journal.
// A folder without a journal has an empty history. False with `problem` (the path and the
// reason) when it cannot be read.
bool ReadJournalHistory(const std::string& folder, const std::optional<std::string>& serialNumber,
                        const std::function<void(const HistoryEntry&)>& each, std::string& problem);
// The same, gathered.
bool ReadJournalHistory(const std::string& folder, const std::optional<std::string>& serialNumber,
                        std::vector<HistoryEntry>& entries, std::string& problem);
