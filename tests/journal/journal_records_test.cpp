// The journal on a real SQLite file: what it keeps, when a record is unfinished, and the lock
// that keeps a second program from it.
#include "JournalFolder.h"

#include "journal/JournalFiles.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <tuple>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Plays updates into a real journal file and reads the result back through the history, through
// unfinished(), or through SQLite directly. Run holds a unit's facts, reports its steps and closes
// the record; with its last argument true it leaves the closing out, which stands for a program
// that died at that point. One journal object at a time can have a folder's file, so tests that
// need a later program put the first journal in a block of its own, whose end releases the lock.
// History can be read while a journal is still open.
class JournalRecords : public JournalFolder {};

// Another reader sees each write as soon as the call returned: nothing waits in the program.
TEST_F(JournalRecords, WhatIsHeldIsOnDiskBeforeTheCallReturns) {
  // This journal stays open until the test ends, so what history() finds below cannot have been
  // written by its destructor.
  SqliteJournal journal(folder(), std::string());
  Run(journal, Facts("7654321"), StepsUpTo(UpdateStep::RebootAndRelink), UpdateResult::Failed,
      true);

  const std::vector<HistoryEntry> entries = history();
  ASSERT_EQ(entries.size(), 1u);
  const HistoryEntry& entry = entries.front();
  EXPECT_EQ(entry.before.identification, Facts("7654321").identification);
  EXPECT_EQ(entry.before.serialNumber, "7654321");
  EXPECT_EQ(entry.before.macAddress, "00-0D-3F-12-34-56");
  // The literal is split because a hex escape takes in every hex digit that follows: the f of
  // "fplatz" would otherwise become part of the escape.
  EXPECT_EQ(entry.before.userIdentification,
            "Pr\xfc"
            "fplatz 3");
  EXPECT_TRUE(entry.before.locked);
  EXPECT_EQ(entry.before.calibrationDate, "2024-05-02");
  EXPECT_EQ(entry.before.address, "192.168.0.254");
  // No bench was set, so the record carries the default name.
  EXPECT_FALSE(entry.bench.empty());
  EXPECT_EQ(entry.programVersion, "1.0");
  EXPECT_NE(entry.imageChecksums.find("M6210Relr7.bin"), std::string::npos);
  EXPECT_EQ(entry.stepReached, UpdateStep::RebootAndRelink);
  EXPECT_FALSE(entry.finished);
  // The result stays empty until the record is closed; the step reached is already there, since it
  // is written as the steps are reported.
  EXPECT_EQ(entry.result, "");
  EXPECT_EQ(entry.id.size(), 36u);
}

// A record stays unfinished while the unit may lack what it holds.
TEST_F(JournalRecords, UnfinishedWhileSomethingIsOwedToTheUnit) {
  // One way for an update to end. A release is the moment the program lets go of the unit, and its
  // flag says whether the lock was left as it was found.
  struct Case {
    const char* name;
    bool locked;
    UpdateStep reached;
    UpdateResult result;
    bool cut;
    std::optional<bool> releasedLockAsFound;  // empty: not released
    bool unfinished;
  };
  // Three things keep a record unfinished: it was never closed, a locked unit's lock was not
  // closed again, or the update failed once the first reboot was reached. For a failure in
  // FactoryCode the lock alone decides: an unlocked unit is owed nothing, a locked one stays open
  // until a release with true. From RebootAndRelink on, a release with true is not enough, because
  // the unit may have lost its own values, as the last two rows show.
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
    // A folder for each case, so that no record of an earlier row is counted.
    TemporaryFolder dir;
    {
      // The block ends this journal before the next one reads the file, as when the program is
      // started again.
      SqliteJournal journal(dir.path(), std::string());
      Run(journal, Facts("7654321", c.locked), StepsUpTo(c.reached), c.result, c.cut);
      if (c.releasedLockAsFound) ReleaseRecord(journal, *c.releasedLockAsFound);
    }
    SqliteJournal next(dir.path(), std::string());
    const std::vector<UnfinishedUpdate> open = next.unfinished();
    // An assertion that ends the test, since front() on an empty list below would be undefined.
    ASSERT_EQ(open.size(), c.unfinished ? 1u : 0u);
    if (c.unfinished) {
      EXPECT_EQ(open.front().facts.serialNumber, "7654321");
      EXPECT_EQ(open.front().stepReached, c.reached);
    }
  }
}

// Identification opened a locked unit's lock and made a record; the unit leaves as it came.
TEST_F(JournalRecords, RecordOfAUnitThatWasOnlyIdentifiedIsDroppedWhenItsLockIsClosedAgain) {
  SqliteJournal journal(folder(), std::string());
  journal.stepStarted(UpdateStep::Identification);
  // With no steps and the cut set, Run does nothing but hold the facts; the result passed is not
  // used. The hold falls between the start and the end of Identification, as it does in a real
  // identification.
  Run(journal, Facts("7654321"), {}, UpdateResult::Declined, true);
  journal.stepEnded(UpdateStep::Identification, StepOutcome::Success());
  EXPECT_EQ(history().size(), 1u);

  ReleaseRecord(journal, true);
  // The record is removed altogether, not marked finished: a unit that left as it came has no
  // update to show in the history.
  EXPECT_TRUE(history().empty());
}

// A unit whose identification left its record open (the lock's opening went unanswered), then
// another unit identified and let go: the release speaks of the unit let go, so the first
// unit's record stays for its next update, which closes its lock again.
TEST_F(JournalRecords, ReleaseOfAnotherUnitLeavesTheFirstUnitsOpenRecord) {
  SqliteJournal journal(folder(), std::string());
  journal.stepStarted(UpdateStep::Identification);
  Run(journal, Facts("7654321"), {}, UpdateResult::Failed, true);
  journal.stepEnded(UpdateStep::Identification, StepOutcome::Failure(0, "no answer"));
  // Ends the work on the record but leaves it unfinished, with the reason, because nobody knows
  // whether the unit's lock is open.
  EndRecordOpen(journal, UpdateStep::Identification, "no answer");
  ASSERT_EQ(journal.unfinished().size(), 1u);

  journal.stepStarted(UpdateStep::Identification);  // an unlocked unit: nothing held
  journal.stepEnded(UpdateStep::Identification, StepOutcome::Success());
  // No hold took place in this second identification, so the release has no record of its own to
  // act on. If the journal applied it to the last record held, the first unit's record would be
  // lost, and with it the knowledge that its lock may be open.
  ReleaseRecord(journal, true);

  const std::vector<UnfinishedUpdate> open = journal.unfinished();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open.front().facts.serialNumber, "7654321");
}

// A record taken over is completed with what the update gives it (the unit's facts where it
// still holds them, the record's own elsewhere), and ends as any other.
TEST_F(JournalRecords, FinishingCompletesTheRecordsFactsAndEndsIt) {
  std::string id;
  {
    // Cut before it knew the MAC address.
    UnitFacts first = Facts("7654321");
    // Leaves a gap that the later hold has to fill.
    first.macAddress.clear();
    SqliteJournal cut(folder(), std::string());
    Run(cut, first, StepsUpTo(UpdateStep::WriteBack), UpdateResult::Failed, true);
  }
  SqliteJournal journal(folder(), std::string());
  ASSERT_EQ(journal.unfinished().size(), 1u);
  id = journal.unfinished().front().id;
  // The blank unit's identification makes a record of its own first; it gives way.
  UnitFacts blank = Facts("");
  blank.hasUserIdentification = false;
  std::string problem;
  ASSERT_TRUE(journal.hold(blank, problem)) << problem;
  // The order matters: resume makes the old record the current one, and the hold after it then
  // completes that record. Without the resume, the facts would go into the record made for the
  // blank unit.
  ASSERT_TRUE(journal.resume(id, problem)) << problem;
  ASSERT_TRUE(journal.hold(Facts("7654321"), problem)) << problem;
  // The update is taken up at the step where it was cut, so WriteBack is reported a second time
  // for the same record.
  for (const UpdateStep step : {UpdateStep::WriteBack, UpdateStep::SecondSave,
                                UpdateStep::SecondRebootAndRelink, UpdateStep::Verification}) {
    journal.stepStarted(step);
    journal.stepEnded(step, StepOutcome::Success());
  }
  UpdateOutcome verified = Outcome(UpdateResult::Verified, UpdateStep::Verification);
  // The facts after the update are kept beside those before it; the identification differs in
  // revision and date, so the two cannot be confused in the checks below.
  verified.after = Facts("7654321");
  verified.after.identification = "Vantrel Electronics, 6210, 7654321, Rev 00.07 Ver 18.08.31";
  CloseRecord(journal, verified);

  const std::vector<HistoryEntry> entries = history();
  // A single entry shows both that the blank unit's record is gone and that the resumed update did
  // not start a new one.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.front().id, id);
  EXPECT_TRUE(entries.front().finished);
  EXPECT_EQ(entries.front().result, "updated and verified");
  EXPECT_EQ(entries.front().before.serialNumber, "7654321");
  // The address missing from the cut record came from the hold after the resume.
  EXPECT_EQ(entries.front().before.macAddress, "00-0D-3F-12-34-56");
  ASSERT_TRUE(entries.front().after);
  EXPECT_EQ(entries.front().after->identification, verified.after.identification);
  EXPECT_TRUE(journal.unfinished().empty());
}

// A record whose unit will never come back is closed by hand, once, with its reason; the
// record being written and a closed or unknown one are refused.
TEST_F(JournalRecords, UnfinishedRecordIsClosedWithItsReasonAndOfferedNoMore) {
  {
    SqliteJournal cut(folder(), std::string());
    Run(cut, Facts("7654321"), StepsUpTo(UpdateStep::WriteBack), UpdateResult::Failed, true);
  }
  SqliteJournal journal(folder(), std::string());
  ASSERT_EQ(journal.unfinished().size(), 1u);
  const std::string id = journal.unfinished().front().id;
  std::string problem;
  // Puts a second record in the file, the one this journal is now writing, so that the refusal to
  // close it can be tested.
  ASSERT_TRUE(journal.hold(Facts("1111111"), problem)) << problem;
  // The history is newest first, so the front entry is the record just held and not the cut one.
  const std::string writing = history().front().id;

  struct Case {
    const char* name;
    std::string id;
    std::string reason;
    bool closes;
  };
  // The rows run in this order on one journal: the last needs the row before it to have closed the
  // record, and the first shows that a refusal leaves the record open to be closed later.
  const std::vector<Case> cases{
      {"no reason", id, "", false},
      {"the record being written", writing, "scrapped", false},
      {"unknown record", "no-such-record", "scrapped", false},
      {"the cut record", id, "unit scrapped", true},
      {"closed already", id, "again", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that the text checked below comes from this call and not from an earlier refusal.
    problem.clear();
    EXPECT_EQ(journal.closeUnfinished(c.id, c.reason, problem), c.closes);
    if (!c.closes) {
      EXPECT_NE(problem.find(NativePath(JournalFilePath(folder()))), std::string::npos) << problem;
    }
  }
  // Empty although the record of 1111111 is not finished: the record being written is not offered
  // as one to take up.
  EXPECT_TRUE(journal.unfinished().empty());
  for (const HistoryEntry& entry : history()) {
    if (entry.id != id) continue;
    EXPECT_TRUE(entry.finished);
    EXPECT_EQ(entry.result, "closed without finishing: unit scrapped");
    // Closing by hand adds the result and leaves the step and the facts as they were, so the
    // history still tells how far the update came.
    EXPECT_EQ(entry.stepReached, UpdateStep::WriteBack);
    EXPECT_EQ(entry.before.serialNumber, "7654321");
  }
}

// Two benches on one computer each name themselves; the records say which bench made them.
TEST_F(JournalRecords, RecordNamesTheBenchAsSet) {
  struct Case {
    const char* name;
    std::string setting;
    bool taken;
  };
  // The limit counts bytes and is inclusive: a name of exactly kMaxBenchNameBytes is taken, one
  // byte more is refused. Control characters are refused wherever they stand in the name.
  const std::vector<Case> cases{
      {"named", "Bench 4 (line 2)", true},
      {"the computer's name by default", "", true},
      {"longest", std::string(kMaxBenchNameBytes, 'b'), true},
      {"too long", std::string(kMaxBenchNameBytes + 1, 'b'), false},
      {"a control character", "Bench\t4", false},
      {"a line break", "Bench\n4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name;
    std::string problem;
    ASSERT_EQ(ReadBenchName(c.setting, name, problem), c.taken) << problem;
    if (!c.taken) {
      EXPECT_FALSE(problem.empty());
      continue;
    }
    EXPECT_FALSE(name.empty());
    // For an empty setting the name depends on the computer, so it is only required not to be
    // empty.
    if (!c.setting.empty()) {
      EXPECT_EQ(name, c.setting);
    }
    TemporaryFolder dir;
    {
      SqliteJournal journal(dir.path(), std::string());
      // Set before the hold, which makes the record that carries the name.
      journal.setBench(name);
      std::string held;
      ASSERT_TRUE(journal.hold(Facts("7654321"), held)) << held;
    }
    std::vector<HistoryEntry> entries;
    std::string read;
    // Read directly, since history() looks in the fixture's folder and not in this case's own.
    ASSERT_TRUE(ReadJournalHistory(dir.path(), std::nullopt, entries, read)) << read;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().bench, name);
  }
}

TEST_F(JournalRecords, RecordIsCompletedWithTheFactsItLacked) {
  UnitFacts early = Facts("7654321");
  early.macAddress.clear();
  {
    SqliteJournal cut(folder(), std::string());
    Run(cut, early, StepsUpTo(UpdateStep::BootSector), UpdateResult::Failed, true);
  }
  SqliteJournal journal(folder(), std::string());
  ASSERT_EQ(journal.unfinished().size(), 1u);
  const UnfinishedUpdate record = journal.unfinished().front();
  std::string problem;
  // Unlike resume, this fills in the missing facts without taking the record over: below it is
  // still unfinished and its step has not moved.
  ASSERT_TRUE(journal.complete(record.id, Facts("7654321"), problem)) << problem;
  // Another bench's record, not held here, is left to that bench.
  EXPECT_TRUE(journal.complete("not-here", Facts("7654321"), problem)) << problem;

  ASSERT_EQ(journal.unfinished().size(), 1u);
  EXPECT_EQ(journal.unfinished().front().facts.macAddress, "00-0D-3F-12-34-56");
  EXPECT_EQ(journal.unfinished().front().stepReached, record.stepReached);
  const std::vector<HistoryEntry> entries = history();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.front().before.macAddress, "00-0D-3F-12-34-56");
  EXPECT_FALSE(entries.front().finished);
}

TEST_F(JournalRecords, HistoryIsNewestFirstAndFiltersBySerialNumber) {
  SqliteJournal journal(folder(), std::string());
  for (const char* serial : {"1111111", "7654321", "1111111"}) {
    // Unlocked and verified, so each record is finished and the next Run starts a new one.
    Run(journal, Facts(serial, false), StepsUpTo(UpdateStep::Verification), UpdateResult::Verified);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // distinct start times
  }
  const std::vector<HistoryEntry> all = history();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_GT(all[0].startedMs, all[1].startedMs);
  EXPECT_GT(all[1].startedMs, all[2].startedMs);
  EXPECT_EQ(all[1].before.serialNumber, "7654321");
  // The filter keeps the order: of the three records, the first and the last remain, the newer one
  // in front.
  const std::vector<HistoryEntry> one = history(std::string("1111111"));
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].id, all[0].id);
  EXPECT_EQ(one[1].id, all[2].id);
  // A serial number with no records is not an error: the read succeeds with an empty list.
  EXPECT_TRUE(history(std::string("9999999")).empty());
}

// A record as the journal file holds it, read through SQLite on its own, newest first.
struct Stored {
  std::string id, bench, address, result, state, imageChecksums, stepReached;
  std::int64_t startedMs = 0;
  std::optional<std::int64_t> endedMs;
  // Empty for NULL, which is not the same as an empty text: NULL says the unit had no user
  // identification.
  std::optional<std::string> userIdentification;  // as stored: UTF-8
  bool hasAfter = false;
};

// Reads the table without the journal's own code, so that a mistake made alike in its writing and
// its reading would still show. The column numbers below follow the order of the SELECT.
std::vector<Stored> StoredRecords(const std::string& path) {
  std::vector<Stored> records;
  sqlite3* db = nullptr;
  sqlite3_stmt* q = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  EXPECT_EQ(sqlite3_prepare_v2(db,
                               "SELECT id, bench, address, result, state, image_checksums, "
                               "step_reached, started_ms, ended_ms, user_idn_before, "
                               "identification_after FROM update_records "
                               "ORDER BY started_ms DESC",
                               -1, &q, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  const auto text = [&q](int column) {
    // SQLite gives a null pointer for NULL, and its text is valid only until the next step, so the
    // value is copied at once. NULL becomes an empty string here; columns where the difference
    // matters are asked for their type first.
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(q, column));
    return value != nullptr ? std::string(value) : std::string();
  };
  // A failed prepare leaves the statement null; the loop is then skipped and the caller gets an
  // empty list.
  while (q != nullptr && sqlite3_step(q) == SQLITE_ROW) {
    Stored row;
    std::tie(row.id, row.bench, row.address, row.result, row.state, row.imageChecksums,
             row.stepReached) =
        std::make_tuple(text(0), text(1), text(2), text(3), text(4), text(5), text(6));
    row.startedMs = sqlite3_column_int64(q, 7);
    if (sqlite3_column_type(q, 8) != SQLITE_NULL) row.endedMs = sqlite3_column_int64(q, 8);
    if (sqlite3_column_type(q, 9) != SQLITE_NULL) row.userIdentification = text(9);
    row.hasAfter = sqlite3_column_type(q, 10) != SQLITE_NULL;
    records.push_back(row);
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(q);
  sqlite3_close(db);
  return records;
}

// What a history entry says is what the file holds, read here through SQLite on its own, in
// the form earlier programs wrote: the unit's bytes as the characters U+0000 to U+00FF in
// UTF-8, NULL for a value the unit did not have.
TEST_F(JournalRecords, HistoryReadsWhatTheFileHolds) {
  {
    SqliteJournal journal(folder(), std::string());
    Run(journal, Facts("1111111", false), StepsUpTo(UpdateStep::Verification),
        UpdateResult::Verified);
    // The second record differs from the first in each value that may be NULL: no user
    // identification, no end and no facts after the update.
    UnitFacts noUser = Facts("7654321");
    noUser.hasUserIdentification = false;
    noUser.userIdentification.clear();
    Run(journal, noUser, StepsUpTo(UpdateStep::WriteBack), UpdateResult::Failed, true);
  }
  const std::vector<HistoryEntry> direct = history();
  const std::vector<Stored> portable = StoredRecords(JournalFilePath(folder()));
  ASSERT_EQ(direct.size(), 2u);
  ASSERT_EQ(portable.size(), 2u);
  // Both lists are sorted by start time, newest first, so equal positions mean the same record.
  // Position 0 is the cut update, position 1 the verified one.
  for (std::size_t i = 0; i < direct.size(); ++i) {
    SCOPED_TRACE(i);
    const HistoryEntry& a = direct[i];
    const Stored& b = portable[i];
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.startedMs, b.startedMs);
    EXPECT_EQ(a.before.hasUserIdentification, b.userIdentification.has_value());
    EXPECT_EQ(a.after.has_value(), b.hasAfter);
    EXPECT_EQ(a.stepReached ? StepName(*a.stepReached) : "", b.stepReached);
    EXPECT_EQ((std::tie(a.bench, a.before.address, a.result, a.endedMs, a.imageChecksums)),
              (std::tie(b.bench, b.address, b.result, b.endedMs, b.imageChecksums)));
    EXPECT_EQ(a.finished, b.state == "finished");
  }
  EXPECT_FALSE(direct[0].before.hasUserIdentification);
  EXPECT_EQ(direct[1].before.userIdentification,
            "Pr\xfc"
            "fplatz 3");
  // The unit's byte 0xFC is stored as U+00FC, which UTF-8 writes in two bytes: the upper bits
  // 00011 give 0xC3 and the lower bits 111100 give 0xBC. The history turns them back into the one
  // byte checked above.
  EXPECT_EQ(portable[1].userIdentification,
            "Pr\xc3\xbc"
            "fplatz 3");
}

#ifndef _WIN32  // the process names and signals of POSIX systems
TEST_F(JournalRecords, SecondProgramIsToldWhichProcessHoldsTheJournal) {
  std::string problem;
  // Held by pointer so that the journal can be destroyed in the middle of the test, which releases
  // its lock.
  auto first = std::make_unique<SqliteJournal>(folder(), std::string());
  ASSERT_TRUE(first->open(problem)) << problem;

  SqliteJournal second(folder(), std::string());
  EXPECT_FALSE(second.open(problem));
  // Both journals live in this process, so the holder named is the test itself. The lock therefore
  // has to work between two objects of one process too, which an ordinary fcntl record lock would
  // not do.
  const std::string holder = std::string(program_invocation_short_name) + " (process " +
                             std::to_string(::getpid()) + ") on this bench";
  EXPECT_NE(problem.find("journal.sqlite: in use by " + holder), std::string::npos) << problem;
  // A refused open does not leave a way round the lock: the hold is refused as well.
  EXPECT_FALSE(second.hold(Facts("7654321"), problem));

  first.reset();
  // The object that was refused can be used again once the lock is free; no new journal is needed.
  EXPECT_TRUE(second.open(problem)) << problem;
}

// The operating system lets go of a killed program's lock: the next program takes the journal.
TEST_F(JournalRecords, LockOfAKilledProgramIsTakenOver) {
  // The pipe makes the parent wait until the child has the journal; without it the parent could
  // open the file first.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The fork comes before the parent makes its own journal, because an SQLite connection must not
  // be carried into a child process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SqliteJournal holder(folder(), std::string());
    std::string problem;
    const char opened = holder.open(problem) ? 'y' : 'n';
    (void)!::write(ready[1], &opened, 1);
    // The child must not leave this loop: returning would run the journal's destructor, an orderly
    // release, and would carry on with the test program a second time.
    for (;;) ::pause();
  }
  char opened = 'n';
  ASSERT_EQ(::read(ready[0], &opened, 1), 1);
  ASSERT_EQ(opened, 'y');
  SqliteJournal journal(folder(), std::string());
  std::string problem;
  EXPECT_FALSE(journal.open(problem));
  EXPECT_NE(problem.find("(process " + std::to_string(child) + ")"), std::string::npos) << problem;

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The child has been waited for, so it is gone and the system has dropped its locks before this
  // open.
  EXPECT_TRUE(journal.open(problem)) << problem;
  ::close(ready[0]);
  ::close(ready[1]);
}
#endif

// A damaged page shows when the journal opens, not only when a statement reaches it: the look
// for unfinished updates would otherwise find none and the update go on.
TEST_F(JournalRecords, DamagedPageStopsTheJournalWhenItOpens) {
  {
    SqliteJournal cut(folder(), std::string());
    Run(cut, Facts("7654321"), StepsUpTo(UpdateStep::WriteBack), UpdateResult::Failed, true);
  }
  const std::string path = JournalFilePath(folder());
  int page = 0;
  int pageSize = 0;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Moves the pages from the write-ahead log into the main file and empties the log. Otherwise
    // SQLite could read an intact copy of the page from the log, and the damage below would go
    // unseen.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    // Asks the file itself where the table's first page lies, so the test does not depend on the
    // layout of the schema.
    sqlite3_prepare_v2(db,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                       "sqlite_master WHERE name = 'update_records'",
                       -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    page = sqlite3_column_int(statement, 0);
    pageSize = sqlite3_column_int(statement, 1);
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers its pages from 1: page 3 with a page size of 4096 begins at byte 8192. The
    // cast comes before the multiplication, so the product is formed in the wider type.
    file.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
    // Overwrites the start of the page, where its b-tree header stands, and leaves the file's own
    // header on page 1 intact, so the file still looks like a database.
    file.write(std::string(100, '\xde').data(), 100);
  }
  SqliteJournal journal(folder(), std::string());
  std::string problem;
  EXPECT_FALSE(journal.open(problem));
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // message begins with the path.
  EXPECT_EQ(problem.rfind(NativePath(path) + ": the file is damaged (", 0), 0u) << problem;
  EXPECT_FALSE(journal.hold(Facts("7654321"), problem));
}

TEST_F(JournalRecords, FolderThatCannotBeMadeStopsTheHold) {
  // A plain file where a parent folder is needed makes the creation fail for any user, which
  // missing permissions would not do for an administrator.
  const std::string file = folder() + "/plain-file";
  std::ofstream(file).put('x');
  SqliteJournal journal(file + "/vxi11-updater", std::string());
  std::string problem;
  // Called without an open() before it: the hold itself reports why the journal cannot be used.
  EXPECT_FALSE(journal.hold(Facts("7654321"), problem));
  EXPECT_EQ(problem,
            NativePath(file + "/vxi11-updater/journal.sqlite") + ": the folder cannot be made");
  // unfinished() has no place for a reason and returns an empty list here, so an empty list alone
  // does not prove that nothing is owed; the refused hold is what tells the caller.
  EXPECT_TRUE(journal.unfinished().empty());
}

}  // namespace
