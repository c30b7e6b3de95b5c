// The journal on a real SQLite file: what it keeps, when a record is unfinished, and the lock
// that keeps a second program from it.
#include "JournalFolder.h"

#include "journal/JournalFiles.h"
#include "journal/JournalStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>

#include <tuple>

#include <unistd.h>

namespace {

class JournalRecords : public JournalFolder {};

// Another reader sees each write as soon as the call returned: nothing waits in the program.
TEST_F(JournalRecords, WhatIsHeldIsOnDiskBeforeTheCallReturns) {
  SqliteJournal journal(folder(), QString());
  Run(journal, Facts("7654321"), StepsUpTo(UpdateStep::RebootAndRelink), UpdateResult::Failed,
      true);

  const std::vector<HistoryEntry> entries = history();
  ASSERT_EQ(entries.size(), 1u);
  const HistoryEntry& entry = entries.front();
  EXPECT_EQ(entry.before.identification, Facts("7654321").identification);
  EXPECT_EQ(entry.before.serialNumber, "7654321");
  EXPECT_EQ(entry.before.macAddress, "00-0D-3F-12-34-56");
  EXPECT_EQ(entry.before.userIdentification,
            "Pr\xfc"
            "fplatz 3");
  EXPECT_TRUE(entry.before.locked);
  EXPECT_EQ(entry.before.calibrationDate, "2024-05-02");
  EXPECT_EQ(entry.address, "192.168.0.254");
  EXPECT_FALSE(entry.bench.empty());
  EXPECT_EQ(entry.programVersion, "1.0");
  EXPECT_NE(entry.imageChecksums.find("M6210Relr7.bin"), std::string::npos);
  EXPECT_EQ(entry.stepReached, UpdateStep::RebootAndRelink);
  EXPECT_FALSE(entry.finished);
  EXPECT_EQ(entry.result, "");
  EXPECT_EQ(entry.id.size(), 36u);
}

// A record stays unfinished while the unit may lack what it holds.
TEST_F(JournalRecords, UnfinishedWhileSomethingIsOwedToTheUnit) {
  struct Case {
    const char* name;
    bool locked;
    UpdateStep reached;
    UpdateResult result;
    bool cut;
    std::optional<bool> releasedLockAsFound;  // empty: not released
    bool unfinished;
  };
  const std::vector<Case> cases{
      {"verified", true, UpdateStep::Verification, UpdateResult::Verified, false, true, false},
      {"killed in an image", false, UpdateStep::FactoryCode, UpdateResult::Failed, true, {}, true},
      {"failed in an image, unlocked",
       false,
       UpdateStep::FactoryCode,
       UpdateResult::Failed,
       false,
       {},
       false},
      {"failed in an image, locked, not released",
       true,
       UpdateStep::FactoryCode,
       UpdateResult::Failed,
       false,
       {},
       true},
      {"failed in an image, lock closed again", true, UpdateStep::FactoryCode, UpdateResult::Failed,
       false, true, false},
      {"failed in an image, lock left open", true, UpdateStep::FactoryCode, UpdateResult::Failed,
       false, false, true},
      {"relink failed after the first reboot", false, UpdateStep::RebootAndRelink,
       UpdateResult::Failed, false, true, true},
      {"final check failed", false, UpdateStep::Verification, UpdateResult::Failed, false, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    {
      SqliteJournal journal(dir.path(), QString());
      Run(journal, Facts("7654321", c.locked), StepsUpTo(c.reached), c.result, c.cut);
      if (c.releasedLockAsFound) journal.released(*c.releasedLockAsFound);
    }
    SqliteJournal next(dir.path(), QString());
    const std::vector<UnfinishedUpdate> open = next.unfinished();
    ASSERT_EQ(open.size(), c.unfinished ? 1u : 0u);
    if (c.unfinished) {
      EXPECT_EQ(open.front().facts.serialNumber, "7654321");
      EXPECT_EQ(open.front().stepReached, c.reached);
    }
  }
}

// Identification opened a locked unit's lock and made a record; the unit leaves as it came.
TEST_F(JournalRecords, RecordOfAUnitThatWasOnlyIdentifiedIsDroppedWhenItsLockIsClosedAgain) {
  SqliteJournal journal(folder(), QString());
  journal.stepStarted(UpdateStep::Identification);
  Run(journal, Facts("7654321"), {}, UpdateResult::Declined, true);
  journal.stepEnded(UpdateStep::Identification, StepOutcome::Success());
  EXPECT_EQ(history().size(), 1u);

  journal.released(true);
  EXPECT_TRUE(history().empty());
}

TEST_F(JournalRecords, FinishingKeepsTheRecordsFactsAndEndsIt) {
  std::string id;
  {
    SqliteJournal cut(folder(), QString());
    Run(cut, Facts("7654321"), StepsUpTo(UpdateStep::WriteBack), UpdateResult::Failed, true);
  }
  SqliteJournal journal(folder(), QString());
  ASSERT_EQ(journal.unfinished().size(), 1u);
  id = journal.unfinished().front().id;
  // The blank unit's identification makes a record of its own first; it gives way.
  UnitFacts blank = Facts("");
  blank.hasUserIdentification = false;
  std::string problem;
  ASSERT_TRUE(journal.hold(blank, problem)) << problem;
  ASSERT_TRUE(journal.resume(id, problem)) << problem;
  ASSERT_TRUE(journal.hold(blank, problem)) << problem;
  for (const UpdateStep step : {UpdateStep::WriteBack, UpdateStep::SecondSave,
                                UpdateStep::SecondRebootAndRelink, UpdateStep::Verification}) {
    journal.stepStarted(step);
    journal.stepEnded(step, StepOutcome::Success());
  }
  UpdateOutcome verified = Outcome(UpdateResult::Verified, UpdateStep::Verification);
  verified.after = Facts("7654321");
  verified.after.identification = "Vantrel Electronics, 6210, 7654321, Rev 00.07 Ver 18.08.31";
  journal.close(verified);

  const std::vector<HistoryEntry> entries = history();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.front().id, id);
  EXPECT_TRUE(entries.front().finished);
  EXPECT_EQ(entries.front().result, "updated and verified");
  EXPECT_EQ(entries.front().before.serialNumber, "7654321");
  ASSERT_TRUE(entries.front().after);
  EXPECT_EQ(entries.front().after->identification, verified.after.identification);
  EXPECT_TRUE(journal.unfinished().empty());
}

TEST_F(JournalRecords, HistoryIsNewestFirstAndFiltersBySerialNumber) {
  SqliteJournal journal(folder(), QString());
  for (const char* serial : {"1111111", "7654321", "1111111"}) {
    Run(journal, Facts(serial, false), StepsUpTo(UpdateStep::Verification), UpdateResult::Verified);
    ::usleep(2000);  // distinct start times
  }
  const std::vector<HistoryEntry> all = history();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_GT(all[0].startedMs, all[1].startedMs);
  EXPECT_GT(all[1].startedMs, all[2].startedMs);
  EXPECT_EQ(all[1].before.serialNumber, "7654321");
  const std::vector<HistoryEntry> one = history(std::string("1111111"));
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].id, all[0].id);
  EXPECT_EQ(one[1].id, all[2].id);
  EXPECT_TRUE(history(std::string("9999999")).empty());
}

// The history comes through SQLite's own interface; Qt SQL's reading, which another database
// would take, must give the same.
TEST_F(JournalRecords, HistoryReadsTheSameThroughEitherInterface) {
  {
    SqliteJournal journal(folder(), QString());
    Run(journal, Facts("1111111", false), StepsUpTo(UpdateStep::Verification),
        UpdateResult::Verified);
    UnitFacts noUser = Facts("7654321");
    noUser.hasUserIdentification = false;
    noUser.userIdentification.clear();
    Run(journal, noUser, StepsUpTo(UpdateStep::WriteBack), UpdateResult::Failed, true);
  }
  const std::vector<HistoryEntry> direct = history();
  std::vector<HistoryEntry> portable;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qt"));
    db.setDatabaseName(JournalFilePath(folder()));
    ASSERT_TRUE(db.open());
    QString problem;
    EXPECT_TRUE(JournalStore(db).history(
        std::nullopt, [&](const HistoryEntry& entry) { portable.push_back(entry); }, problem))
        << problem.toStdString();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("qt"));
  ASSERT_EQ(direct.size(), 2u);
  ASSERT_EQ(portable.size(), 2u);
  for (std::size_t i = 0; i < direct.size(); ++i) {
    SCOPED_TRACE(i);
    const HistoryEntry& a = direct[i];
    const HistoryEntry& b = portable[i];
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.startedMs, b.startedMs);
    EXPECT_EQ(a.before.userIdentification, b.before.userIdentification);
    EXPECT_EQ(a.before.hasUserIdentification, b.before.hasUserIdentification);
    EXPECT_EQ(a.after.has_value(), b.after.has_value());
    EXPECT_EQ(a.stepReached, b.stepReached);
    EXPECT_EQ((std::tie(a.bench, a.address, a.result, a.finished, a.endedMs, a.imageChecksums)),
              (std::tie(b.bench, b.address, b.result, b.finished, b.endedMs, b.imageChecksums)));
  }
  EXPECT_FALSE(direct[0].before.hasUserIdentification);
  EXPECT_EQ(direct[1].before.userIdentification,
            "Pr\xfc"
            "fplatz 3");
}

TEST_F(JournalRecords, SecondProgramIsToldWhichProcessHoldsTheJournal) {
  std::string problem;
  auto first = std::make_unique<SqliteJournal>(folder(), QString());
  ASSERT_TRUE(first->open(problem)) << problem;

  SqliteJournal second(folder(), QString());
  EXPECT_FALSE(second.open(problem));
  const std::string holder = QCoreApplication::applicationName().toStdString() + " (process " +
                             std::to_string(::getpid()) + ") on this bench";
  EXPECT_NE(problem.find("journal.sqlite: in use by " + holder), std::string::npos) << problem;
  EXPECT_FALSE(second.hold(Facts("7654321"), problem));

  first.reset();
  EXPECT_TRUE(second.open(problem)) << problem;
}

TEST_F(JournalRecords, FolderThatCannotBeMadeStopsTheHold) {
  const QString file = folder() + QStringLiteral("/plain-file");
  QFile(file).open(QIODevice::WriteOnly);
  SqliteJournal journal(file + QStringLiteral("/vxi11-updater"), QString());
  std::string problem;
  EXPECT_FALSE(journal.hold(Facts("7654321"), problem));
  EXPECT_EQ(problem, (file + QStringLiteral("/vxi11-updater/journal.sqlite: the folder cannot "
                                            "be made"))
                         .toStdString());
  EXPECT_TRUE(journal.unfinished().empty());
}

}  // namespace
