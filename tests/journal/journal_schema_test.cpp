// The journal file as a newer or older program, or a damaged disk, leaves it.
#include "JournalFolder.h"
#include "JournalSchema.h"
#include "journal/JournalFiles.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class JournalSchema : public JournalFolder {
 protected:
  // Runs `statements` on the journal file as another program would have left it.
  void makeFile(const std::vector<std::string>& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(JournalFilePath(folder()).c_str(), &db), SQLITE_OK);
    for (const std::string& statement : statements) {
      char* error = nullptr;
      EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error), SQLITE_OK)
          << statement << ": " << (error != nullptr ? error : "");
      sqlite3_free(error);
    }
    sqlite3_close(db);
  }

  int versionOnFile() { return numberOnFile("SELECT version FROM journal_schema"); }

  // The first value `sql` reads from the journal file; -1 for none.
  int numberOnFile(const std::string& sql) {
    int number = -1;
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open_v2(JournalFilePath(folder()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
      number = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
    sqlite3_close(db);
    return number;
  }
};

// A journal of the first version, with a cut update in it, as the first program wrote it.
TEST_F(JournalSchema, OlderJournalIsUpgradedInPlaceAndKeepsItsRecords) {
  std::vector<std::string> first{"CREATE TABLE journal_schema (version INTEGER NOT NULL)",
                                 "INSERT INTO journal_schema (version) VALUES (1)"};
  for (const std::string& statement : JournalSchemaSteps(1)) first.push_back(statement);
  first.push_back(
      "INSERT INTO update_records (id, state, started_ms, utc_offset_s, bench, address, "
      "identification_before, serial_before, mac_before, user_idn_before, locked_before, "
      "calibration_date_before, step_reached) VALUES ('old-1', 'open', 1700000000000, "
      "3600, 'bench-4', '192.168.0.254', 'Vantrel Electronics, 6210, 7654321, Rev 00.06 "
      "Ver 18.03.15', '7654321', '00-0D-3F-12-34-56', 'Line 3', 1, '', "
      "'reboot and relink')");
  makeFile(first);
  ASSERT_LT(1, JournalSchemaVersion());

  SqliteJournal journal(folder(), std::string());
  std::string problem;
  ASSERT_TRUE(journal.open(problem)) << problem;
  EXPECT_EQ(versionOnFile(), JournalSchemaVersion());
  const std::vector<UnfinishedUpdate> open = journal.unfinished();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open.front().id, "old-1");
  EXPECT_EQ(open.front().startedAt, "2023-11-14 23:13");
  EXPECT_EQ(open.front().facts.userIdentification, "Line 3");
  EXPECT_EQ(open.front().stepReached, UpdateStep::RebootAndRelink);
  // A shop's database has never seen what an older program kept.
  EXPECT_EQ(numberOnFile("SELECT count(*) FROM update_records WHERE id = 'old-1' "
                         "AND revision > sent_revision"),
            1);
  // What the newer version adds is written from now on.
  Run(journal, Facts("1111111", false), StepsUpTo(UpdateStep::Verification),
      UpdateResult::Verified);
  EXPECT_EQ(history(std::string("1111111")).front().programVersion, "1.0");
}

TEST_F(JournalSchema, NewerJournalIsRefusedWithItsVersion) {
  makeFile({"CREATE TABLE journal_schema (version INTEGER NOT NULL)",
            "INSERT INTO journal_schema (version) VALUES (" +
                std::to_string(JournalSchemaVersion() + 1) + ")"});
  SqliteJournal journal(folder(), std::string());
  std::string problem;
  EXPECT_FALSE(journal.hold(Facts("7654321"), problem));
  const std::string expected = "written by a newer version of the program (journal version " +
                               std::to_string(JournalSchemaVersion() + 1) +
                               "; this program reads up to version " +
                               std::to_string(JournalSchemaVersion()) + ")";
  EXPECT_NE(problem.find(expected), std::string::npos) << problem;
  EXPECT_EQ(versionOnFile(), JournalSchemaVersion() + 1);
  std::vector<HistoryEntry> entries;
  EXPECT_FALSE(ReadJournalHistory(folder(), std::nullopt, entries, problem));
}

TEST_F(JournalSchema, DamagedFileIsRefusedAndLeftAsItWas) {
  const std::string damage(4096, '\x5a');
  std::ofstream(JournalFilePath(folder()), std::ios::binary) << damage;

  SqliteJournal journal(folder(), std::string());
  std::string problem;
  EXPECT_FALSE(journal.hold(Facts("7654321"), problem));
  EXPECT_NE(problem.find("journal.sqlite: file is not a database"), std::string::npos) << problem;
  std::ifstream file(JournalFilePath(folder()), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), damage);
}

// A version table that is there but cannot be read gives the database's reason, not an
// attempt to make the tables again ("already exists").
TEST_F(JournalSchema, UnreadableVersionGivesItsReason) {
  makeFile({"CREATE VIEW journal_schema AS SELECT json('{') AS version"});
  SqliteJournal journal(folder(), std::string());
  std::string problem;
  EXPECT_FALSE(journal.hold(Facts("7654321"), problem));
  EXPECT_NE(problem.find("the journal's version cannot be read: malformed JSON"), std::string::npos)
      << problem;
  EXPECT_EQ(problem.find("already exists"), std::string::npos) << problem;
}

TEST_F(JournalSchema, NewJournalCarriesItsVersionAndWritesAhead) {
  SqliteJournal journal(folder(), std::string());
  std::string problem;
  ASSERT_TRUE(journal.open(problem)) << problem;
  EXPECT_EQ(versionOnFile(), JournalSchemaVersion());
  EXPECT_TRUE(std::filesystem::exists(JournalFilePath(folder()) + "-wal"));
}

}  // namespace
