#include "journal/SqliteJournal.h"

#include "JournalLock.h"
#include "JournalSchema.h"
#include "JournalStore.h"
#include "LocalPath.h"
#include "RecordStamps.h"
#include "ShopOutbox.h"
#include "SqliteDatabase.h"

#include "journal/ShopHistory.h"
#include "updater_version.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace {
std::string ResultText(UpdateResult result) {
  switch (result) {
    case UpdateResult::Verified:
      return "updated and verified";
    case UpdateResult::VerifiedWithoutWebPages:
      return "updated and verified, web pages not loaded";
    case UpdateResult::Failed:
      return "failed";
    case UpdateResult::Declined:
      return "not confirmed";
    case UpdateResult::ImagesNotReady:
      return "image files not ready";
  }
  return std::string();
}

// Every page of the file can be read: a damaged one would otherwise show only when a statement
// reaches it, perhaps the look for unfinished updates, which would then find none. Cheap on a
// journal's size.
bool ReadsWhole(SqliteDatabase& db, std::string& reason) {
  std::string verdict;
  std::string failure;
  const bool ran = db.run(
      "PRAGMA quick_check(1)", {},
      [&verdict](const SqlRow& row) {
        if (verdict.empty()) row.text(0, verdict);
      },
      failure);
  if (ran && verdict == "ok") return true;
  std::string detail = ran ? verdict : failure;
  std::replace(detail.begin(), detail.end(), '\n', ' ');
  reason = "the file is damaged (" + detail +
           "): move it aside to start a new journal, and keep it to read its records";
  return false;
}

bool MakeFolder(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(LocalPath(folder), error);
  if (!std::filesystem::is_directory(LocalPath(folder), error)) return false;
  KeepJournalPrivate(folder);
  return true;
}
}  // namespace

bool SqliteJournal::Record::updateStarted() const {
  return std::any_of(kept.stepsStarted.begin(), kept.stepsStarted.end(),
                     [](UpdateStep step) { return step != UpdateStep::Identification; });
}

SqliteJournal::SqliteJournal(std::string folder, std::string imagesFolder)
    : folder_(std::move(folder)), imagesFolder_(std::move(imagesFolder)) {}

// The outbox first: its last copy reads the journal, under the journal's lock.
SqliteJournal::~SqliteJournal() {
  outbox_.reset();
  store_.reset();
  db_.reset();
  lock_.reset();
}

std::string SqliteJournal::path() const {
  return JournalFilePath(folder_);
}

std::string SqliteJournal::problemText(const std::string& reason) const {
  return NativePath(path()) + ": " + reason;
}

bool SqliteJournal::open(std::string& problem) {
  if (store_) return true;
  std::string reason;
  if (!MakeFolder(folder_)) {
    reason = "the folder cannot be made";
  } else {
    lock_ = JournalLock::Take(folder_, reason);
    if (lock_ && !openDatabase(reason)) lock_.reset();
  }
  if (!store_) {
    problem = problemText(reason);
    return false;
  }
  // What an earlier run left waiting goes to the shop first.
  if (shop_ != nullptr) outbox_ = std::make_unique<ShopOutbox>(*shop_, path());
  sendToShop();
  return true;
}

bool SqliteJournal::openDatabase(std::string& reason) {
  std::unique_ptr<SqliteDatabase> db = SqliteDatabase::Open(path(), reason);
  if (!db) return false;
  if (db->readOnly()) {
    reason = "the file is read-only: let this user write it and its folder";
    return false;
  }
  if (!ReadsWhole(*db, reason) || !PrepareJournalSchema(*db, reason)) return false;
  db_ = std::move(db);
  store_ = std::make_unique<JournalStore>(*db_);
  return true;
}

bool SqliteJournal::insertRecord(const UnitFacts& facts, std::string& problem) {
  JournalStore::NewRecord record;
  record.id = NewRecordId();
  record.startedMs = NowMs();
  record.utcOffsetSeconds = UtcOffsetSeconds();
  record.bench = bench_.empty() ? BenchName() : bench_;
  record.programVersion = kUpdaterVersion;
  record.imageChecksums = ImageChecksums(imagesFolder_);
  record.facts = facts;
  // A record of a unit that is only being identified may yet be dropped: it stays on the bench.
  if (outbox_) outbox_->holdBack(record.id);
  std::string reason;
  const SyncedCommits synced(*db_);
  if (!store_->insertRecord(record, reason)) {
    problem = problemText(reason);
    return false;
  }
  current_ = Record{};
  current_->id = record.id;
  failedWrite_.clear();
  current_->kept.lockedAsFound = facts.locked;
  last_.reset();
  // Identification runs while its record is made: its start counts from before.
  if (running_) {
    writeStepStart(*running_);
    if (running_->step != UpdateStep::Identification) sendToShop();
  }
  return true;
}

bool SqliteJournal::hold(const UnitFacts& facts, std::string& problem) {
  if (!open(problem)) return false;
  if (!current_) return insertRecord(facts, problem);
  // A record taken over is completed too: the update gives it the facts of a unit that still
  // holds them, with the record's own wherever the unit's are blank.
  std::string reason;
  const SyncedCommits synced(*db_);
  if (!store_->updateFacts(current_->id, facts, ImageChecksums(imagesFolder_), reason)) {
    problem = problemText(reason);
    return false;
  }
  current_->kept.lockedAsFound = current_->kept.lockedAsFound || facts.locked;
  return true;
}

std::vector<UnfinishedUpdate> SqliteJournal::unfinished() {
  std::string problem;
  if (!open(problem)) return {};
  // The shop first: a record of this bench finished on another is closed here before it counts.
  if (outbox_)
    elsewhere_ = outbox_->lookUp(onlyIdentified(), std::chrono::milliseconds(kShopLookUpWaitMs));
  std::string reason;
  std::vector<UnfinishedUpdate> records = store_->unfinished(reason);
  // Another bench's record is a request: the front ends finish it only when it is chosen.
  for (UnfinishedUpdate& record : records) record.otherBench = record.bench != BenchName();
  for (const ShopRecord& found : elsewhere_) {
    bool held = false;
    if (!store_->holds(found.record.id, held, reason) || held) continue;
    records.push_back(found.record);
    records.back().underWay = found.underWay;
    records.back().otherBench = true;  // another bench's journal, whatever its name
  }
  if (current_) {
    records.erase(
        std::remove_if(records.begin(), records.end(),
                       [this](const UnfinishedUpdate& r) { return r.id == current_->id; }),
        records.end());
  }
  return records;
}

bool SqliteJournal::takeFromShop(const std::string& id, std::string& problem) {
  for (const ShopRecord& found : elsewhere_) {
    if (found.record.id != id) continue;
    std::string reason;
    const SyncedCommits synced(*db_);
    if (TakeShopCopy(*db_, found.copy, reason)) return true;
    problem = problemText(reason);
    return false;
  }
  return true;  // not the shop's: the journal's own record, or none (stepsSoFar() says)
}

bool SqliteJournal::resume(const std::string& id, std::string& problem) {
  if (!open(problem)) return false;
  // A record cut on another bench comes from the shop's database to be finished here.
  bool held = false;
  std::string reason;
  if (!store_->holds(id, held, reason)) {
    problem = problemText(reason);
    return false;
  }
  if (!held && !takeFromShop(id, problem)) return false;
  JournalStore::StepsSoFar soFar;
  if (!store_->stepsSoFar(id, soFar, reason)) {
    problem = problemText(reason);
    return false;
  }
  bool lockedNow = false;
  // The record identification made of the same unit gives way to the one taken over.
  if (current_ && current_->id != id) {
    lockedNow = current_->kept.lockedAsFound;
    if (!current_->updateStarted()) dropRecord(*current_);
  }
  current_ = Record{};
  current_->id = id;
  current_->resumed = true;
  failedWrite_.clear();
  current_->kept.lockedAsFound = soFar.lockedAsFound || lockedNow;
  current_->kept.stepsStarted = soFar.stepsStarted;
  current_->lastSeq = soFar.lastSeq;
  last_.reset();
  if (outbox_) outbox_->holdBack(onlyIdentified());
  return true;
}

bool SqliteJournal::closeUnfinished(const std::string& id, const std::string& reason,
                                    std::string& problem) {
  if (!open(problem)) return false;
  std::string failure;
  if (reason.empty()) {
    failure = "a record is closed only with a reason";
  } else if (current_ && current_->id == id) {
    failure = "record " + id + " is the one this update is writing";
  } else if (bool held = false; store_->holds(id, held, failure)) {
    // A record cut on another bench is taken from the shop's copy and closed here.
    if (!held && !takeFromShop(id, problem)) return false;
    const SyncedCommits synced(*db_);
    if (store_->closeUnfinished(id, NowMs(), reason, failure)) {
      if (last_ && last_->id == id) last_->kept.open = false;
      sendToShop();
      return true;
    }
  }
  problem = problemText(failure);
  return false;
}

std::string SqliteJournal::failedWrite() const {
  return failedWrite_;
}

// The first failure counts: the later ones usually follow from it (a full disk).
void SqliteJournal::noteFailedWrite(const std::string& reason) {
  if (failedWrite_.empty()) failedWrite_ = problemText(reason);
}

bool SqliteJournal::complete(const std::string& id, const UnitFacts& facts, std::string& problem) {
  if (!open(problem)) return false;
  bool held = false;
  std::string reason;
  if (store_->holds(id, held, reason) && held) {
    const SyncedCommits synced(*db_);
    if (store_->completeFacts(id, facts, reason)) {
      sendToShop();
      return true;
    }
  } else if (reason.empty()) {
    return true;  // another bench's: it completes its own
  }
  problem = problemText(reason);
  return false;
}

std::optional<JournalRecord> SqliteJournal::runRecord() const {
  const std::optional<Record>& record = current_ ? current_ : last_;
  if (!record) return std::nullopt;
  JournalRecord kept = record->kept;
  kept.id = record->id;
  return kept;
}

void SqliteJournal::close(const RecordEnd& end) {
  if (!current_) return;
  std::string reason;
  const SyncedCommits synced(*db_);
  if (!store_->endRecord(current_->id, NowMs(), ResultText(end.result), end.errorLine, end.after,
                         !end.stayOpen, reason))
    noteFailedWrite(reason);
  current_->kept.open = end.stayOpen;
  last_ = current_;
  current_.reset();
  if (outbox_) outbox_->setRunning(std::string());
  sendToShop();
}

void SqliteJournal::released(const RecordRelease& release) {
  Record* record = current_ ? &*current_ : last_ ? &*last_ : nullptr;
  if (record == nullptr || release.fate == RecordRelease::Fate::Kept) return;
  std::string reason;
  const SyncedCommits synced(*db_);
  if (release.fate == RecordRelease::Fate::Dropped) {
    dropRecord(*record);
  } else if (!store_->markFinished(record->id, reason)) {
    noteFailedWrite(reason);
    return;
  }
  record->kept.open = false;
  if (current_ && record == &*current_) current_.reset();
  sendToShop();
}

void SqliteJournal::readAfter(const UnitFacts& facts) {
  if (!last_) return;
  std::string reason;
  if (!store_->setAfter(last_->id, facts, reason)) noteFailedWrite(reason);
}

void SqliteJournal::writeStepStart(RunningStep& step) {
  Record& record = *current_;
  record.kept.stepsStarted.push_back(step.step);
  step.seq = ++record.lastSeq;
  // The facts are held already; a step that could not be written only blurs where it stopped.
  std::string reason;
  if (!store_->startStep(record.id, step.seq, step.step, step.startedMs, reason))
    noteFailedWrite(reason);
}

void SqliteJournal::stepStarted(UpdateStep step) {
  running_ = RunningStep{step, NowMs(), 0};
  // A new identification is of the unit linked now, which may be another: letting it go must
  // not drop or finish the record the last update left, which belongs to the unit it was of.
  if (step == UpdateStep::Identification && !current_) last_.reset();
  if (!current_) return;
  const bool firstChange = !current_->updateStarted() && step != UpdateStep::Identification;
  writeStepStart(*running_);
  // From the first change on, the shop's database shows that the update runs on this bench,
  // for as long as this program's connection lives.
  if (firstChange && outbox_) outbox_->setRunning(current_->id);
  // The shop's copy follows where another bench needs it to finish a cut update: before the
  // unit is first changed, and before each reboot, from which on the unit may lack its values.
  if (firstChange || step == UpdateStep::RebootAndRelink ||
      step == UpdateStep::SecondRebootAndRelink)
    sendToShop();
}

void SqliteJournal::stepEnded(UpdateStep step, const StepOutcome& outcome) {
  if (running_ && running_->step == step && running_->seq > 0 && current_) {
    std::string reason;
    if (!store_->endStep(current_->id, running_->seq, NowMs(), outcome, reason))
      noteFailedWrite(reason);
  }
  running_.reset();
}

void SqliteJournal::setShop(ShopHistory* shop) {
  shop_ = shop;
}

void SqliteJournal::setBench(std::string name) {
  bench_ = std::move(name);
}

std::string BenchSetting(const std::string& optionValue) {
  if (!optionValue.empty()) return optionValue;
  const char* value = std::getenv("UPDATER_BENCH");
  return value != nullptr ? value : std::string();
}

bool ReadBenchName(const std::string& setting, std::string& name, std::string& problem) {
  if (setting.size() > kMaxBenchNameBytes) {
    problem = "a bench's name has at most " + std::to_string(kMaxBenchNameBytes) + " bytes";
    return false;
  }
  const auto control = [](unsigned char c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); };
  if (std::any_of(setting.begin(), setting.end(), control)) {
    problem = "a bench's name holds no control characters";
    return false;
  }
  name = setting.empty() ? BenchName() : setting;
  return true;
}

// A record of a unit that was only identified may yet be dropped: it stays on the bench.
std::string SqliteJournal::onlyIdentified() const {
  return current_ && !current_->updateStarted() ? current_->id : std::string();
}

void SqliteJournal::sendToShop() {
  if (outbox_) outbox_->post(onlyIdentified());
}

void SqliteJournal::dropRecord(const Record& record) {
  std::string reason;
  if (!store_->deleteRecord(record.id, reason)) noteFailedWrite(reason);
}
