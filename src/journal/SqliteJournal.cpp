#include "journal/SqliteJournal.h"

#include "journal/JournalSchema.h"
#include "journal/JournalStore.h"
#include "journal/ShopHistory.h"

#include "SqliteHistory.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>

namespace {
// Lets a reader that holds the file for a moment (the history) finish before a write fails.
constexpr int kBusyTimeoutMs = 5000;

std::int64_t NowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

int UtcOffsetSeconds() {
  return QDateTime::currentDateTime().offsetFromUtc();
}

// Each statement must take, or the journal cannot promise that what it wrote is on disk. A
// commit reaches the disk at once when SyncedCommits asks for it; otherwise it survives a killed
// program, and the next synced commit takes it to the disk as well.
bool Pragmas(QSqlDatabase& db, QString& reason) {
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next() ||
      query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
    reason = query.lastError().text();
    if (reason.isEmpty()) reason = QStringLiteral("the write-ahead log cannot be used");
    return false;
  }
  for (const char* pragma : {"PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
    if (!query.exec(QLatin1String(pragma))) {
      reason = query.lastError().text();
      return false;
    }
  }
  return true;
}

// While it lives, every commit is on the disk before it returns: for what a crashed computer
// must not lose (the unit's facts, the record's end). A step's start or end, written many times
// an update, is only as durable as the next such commit, which keeps the update fast.
class SyncedCommits {
 public:
  explicit SyncedCommits(const QString& connection)
      : db_(QSqlDatabase::database(connection, false)) {
    QSqlQuery(db_).exec(QStringLiteral("PRAGMA synchronous=FULL"));
  }
  ~SyncedCommits() { QSqlQuery(db_).exec(QStringLiteral("PRAGMA synchronous=NORMAL")); }
  SyncedCommits(const SyncedCommits&) = delete;
  SyncedCommits& operator=(const SyncedCommits&) = delete;

 private:
  QSqlDatabase db_;
};

std::string ResultText(const UpdateOutcome& outcome) {
  switch (outcome.result) {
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

// What the update read of the unit at its end: all of it after a verified update; after a
// failed final check, as far as it was read.
std::optional<UnitFacts> FactsAtEnd(const UpdateOutcome& outcome) {
  if (outcome.verified() || !outcome.after.identification.empty()) return outcome.after;
  return std::nullopt;
}
}  // namespace

SqliteJournal::SqliteJournal(QString folder, QString imagesFolder)
    : folder_(std::move(folder)), imagesFolder_(std::move(imagesFolder)) {}

SqliteJournal::~SqliteJournal() {
  store_.reset();
  if (!connection_.isEmpty()) {
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
  }
}

QString SqliteJournal::path() const {
  return JournalFilePath(folder_);
}

std::string SqliteJournal::problemText(const QString& reason) const {
  return (QDir::toNativeSeparators(path()) + QStringLiteral(": ") + reason)
      .toLatin1()
      .toStdString();
}

bool SqliteJournal::open(std::string& problem) {
  if (store_) return true;
  QString reason;
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
    reason =
        QStringLiteral("Qt's SQLite driver is not installed (Debian package libqt6sql6-sqlite)");
  } else if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
    reason = QStringLiteral("the folder cannot be made");
  } else {
    lock_ = TakeJournalLock(folder_, reason);
    if (lock_ && !openDatabase(reason)) lock_.reset();
  }
  if (store_) {
    // What an earlier run left waiting goes to the shop first.
    exchangeWithShop(false);
    return true;
  }
  problem = problemText(reason);
  return false;
}

bool SqliteJournal::openDatabase(QString& reason) {
  connection_ = QStringLiteral("journal-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (db.open() && Pragmas(db, reason) && PrepareJournalSchema(db, reason)) {
      store_ = std::make_unique<JournalStore>(db);
      return true;
    }
    if (reason.isEmpty()) reason = db.lastError().text();
    db.close();
  }
  QSqlDatabase::removeDatabase(connection_);
  connection_.clear();
  return false;
}

bool SqliteJournal::insertRecord(const UnitFacts& facts, std::string& problem) {
  JournalStore::NewRecord record;
  record.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  record.startedMs = NowMs();
  record.utcOffsetSeconds = UtcOffsetSeconds();
  record.bench = QSysInfo::machineHostName().toLatin1().toStdString();
  record.programVersion = UPDATER_VERSION;
  record.imageChecksums = ImageChecksums(imagesFolder_);
  record.facts = facts;
  QString reason;
  const SyncedCommits synced(connection_);
  if (!store_->insertRecord(record, reason)) {
    problem = problemText(reason);
    return false;
  }
  current_ = Record{};
  current_->id = record.id;
  current_->locked = facts.locked;
  last_.reset();
  // Identification runs while its record is made: its start counts from before.
  if (running_) {
    writeStepStart(*running_);
    if (running_->step != UpdateStep::Identification) exchangeWithShop(false);
  }
  return true;
}

bool SqliteJournal::hold(const UnitFacts& facts, std::string& problem) {
  if (!open(problem)) return false;
  if (!current_) return insertRecord(facts, problem);
  // A record taken over keeps the facts of the unit as its update first found it.
  if (current_->resumed) return true;
  QString reason;
  const SyncedCommits synced(connection_);
  if (!store_->updateFacts(current_->id, facts, ImageChecksums(imagesFolder_), reason)) {
    problem = problemText(reason);
    return false;
  }
  current_->locked = current_->locked || facts.locked;
  return true;
}

std::vector<UnfinishedUpdate> SqliteJournal::unfinished() {
  std::string problem;
  if (!open(problem)) return {};
  exchangeWithShop(true);
  QString reason;
  std::vector<UnfinishedUpdate> records = store_->unfinished(reason);
  if (shop_ != nullptr) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    for (UnfinishedUpdate& record : shop_->openElsewhere(db)) records.push_back(std::move(record));
  }
  if (current_) {
    records.erase(
        std::remove_if(records.begin(), records.end(),
                       [this](const UnfinishedUpdate& r) { return r.id == current_->id; }),
        records.end());
  }
  return records;
}

bool SqliteJournal::resume(const std::string& id, std::string& problem) {
  if (!open(problem)) return false;
  JournalStore::Progress progress;
  QString reason;
  // A record cut on another bench comes from the shop's database to be finished here.
  if (shop_ != nullptr && !store_->progress(id, progress, reason)) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    reason.clear();
    if (!shop_->fetch(db, id, reason)) {
      problem = shop_->problemText(reason).toLatin1().toStdString();
      return false;
    }
  }
  if (!store_->progress(id, progress, reason)) {
    problem = problemText(reason);
    return false;
  }
  bool lockedNow = false;
  // The record identification made of the same unit gives way to the one taken over.
  if (current_ && current_->id != id) {
    lockedNow = current_->locked;
    if (!current_->updateStarted) dropRecord(*current_);
  }
  current_ = Record{};
  current_->id = id;
  current_->resumed = true;
  current_->updateStarted = progress.updateStarted;
  current_->valuesAtRisk = progress.valuesAtRisk;
  current_->locked = progress.locked || lockedNow;
  current_->lastSeq = progress.lastSeq;
  last_.reset();
  return true;
}

void SqliteJournal::close(const UpdateOutcome& outcome) {
  if (!current_) return;
  // Owed to the unit: the values it may have lost in the first reboot, or its lock.
  const bool owed = !outcome.verified() && (current_->valuesAtRisk || current_->locked);
  QString reason;
  const SyncedCommits synced(connection_);
  store_->endRecord(current_->id, NowMs(), ResultText(outcome), outcome.errorLine,
                    FactsAtEnd(outcome), !owed, reason);
  current_->open = owed;
  last_ = current_;
  current_.reset();
  exchangeWithShop(false);
}

void SqliteJournal::released(bool lockAsFound) {
  Record* record = current_ ? &*current_ : last_ ? &*last_ : nullptr;
  if (record == nullptr || !record->open || record->valuesAtRisk || !lockAsFound) return;
  QString reason;
  const SyncedCommits synced(connection_);
  if (!record->updateStarted) {
    // Only identified: nothing of the unit was changed that is not as it was found again.
    dropRecord(*record);
  } else if (!store_->markFinished(record->id, reason)) {
    return;
  }
  record->open = false;
  if (current_ && record == &*current_) current_.reset();
  exchangeWithShop(false);
}

void SqliteJournal::readAfter(const UnitFacts& facts) {
  if (!last_) return;
  QString reason;
  store_->setAfter(last_->id, facts, reason);
}

void SqliteJournal::writeStepStart(RunningStep& step) {
  Record& record = *current_;
  if (step.step != UpdateStep::Identification) record.updateStarted = true;
  if (ValuesAtRiskFrom(step.step)) record.valuesAtRisk = true;
  step.seq = ++record.lastSeq;
  // The facts are held already; a step that could not be written only blurs where it stopped.
  QString reason;
  store_->startStep(record.id, step.seq, step.step, step.startedMs, reason);
}

void SqliteJournal::stepStarted(UpdateStep step) {
  running_ = RunningStep{step, NowMs(), 0};
  if (!current_) return;
  const bool firstChange = !current_->updateStarted && step != UpdateStep::Identification;
  writeStepStart(*running_);
  // The shop's copy follows where another bench needs it to finish a cut update: before the
  // unit is first changed, and before each reboot, from which on the unit may lack its values.
  // Not at every step, so that a distant server adds little to the update.
  if (firstChange || step == UpdateStep::RebootAndRelink ||
      step == UpdateStep::SecondRebootAndRelink)
    exchangeWithShop(false);
}

void SqliteJournal::stepEnded(UpdateStep step, const StepOutcome& outcome) {
  if (running_ && running_->step == step && running_->seq > 0 && current_) {
    QString reason;
    store_->endStep(current_->id, running_->seq, NowMs(), outcome, reason);
  }
  running_.reset();
}

void SqliteJournal::setShop(ShopHistory* shop) {
  shop_ = shop;
}

void SqliteJournal::exchangeWithShop(bool refresh) {
  if (shop_ == nullptr || !store_) return;
  // A record of a unit that was only identified may yet be dropped: it stays on the bench.
  const QString onlyIdentified =
      current_ && !current_->updateStarted ? QString::fromStdString(current_->id) : QString();
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  shop_->exchange(db, onlyIdentified, refresh);
}

void SqliteJournal::dropRecord(const Record& record) {
  QString reason;
  store_->deleteRecord(record.id, reason);
}

bool ReadJournalHistory(const QString& folder, const std::optional<std::string>& serialNumber,
                        std::vector<HistoryEntry>& entries, std::string& problem) {
  entries.clear();
  return ReadJournalHistory(
      folder, serialNumber, [&entries](const HistoryEntry& entry) { entries.push_back(entry); },
      problem);
}

bool ReadJournalHistory(const QString& folder, const std::optional<std::string>& serialNumber,
                        const std::function<void(const HistoryEntry&)>& each,
                        std::string& problem) {
  const QString path = JournalFilePath(folder);
  if (!QFileInfo::exists(path)) return true;
  const QString connection =
      QStringLiteral("history-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  QString reason;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (db.open() && PrepareJournalSchema(db, reason)) {
      // Through Qt SQL only where SQLite's own interface is not at hand.
      const std::optional<bool> direct = ReadSqliteHistory(db, serialNumber, each, reason);
      if (!direct.has_value()) JournalStore(db).history(serialNumber, each, reason);
    } else if (reason.isEmpty()) {
      reason = db.lastError().text();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  if (reason.isEmpty()) return true;
  problem =
      (QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason).toLatin1().toStdString();
  return false;
}
