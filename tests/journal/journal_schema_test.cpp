// The journal file as a newer or older program, or a damaged disk, leaves it.
#include "JournalFolder.h"
#include "journal/JournalFiles.h"
#include "journal/JournalSchema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

class JournalSchema : public JournalFolder {
 protected:
  // Runs `statements` on the journal file as another program would have left it.
  void makeFile(const QStringList& statements) {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
      db.setDatabaseName(JournalFilePath(folder()));
      ASSERT_TRUE(db.open());
      QSqlQuery query(db);
      for (const QString& statement : statements)
        ASSERT_TRUE(query.exec(statement))
            << statement.toStdString() << ": " << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
  }

  int versionOnFile() { return numberOnFile(QStringLiteral("SELECT version FROM journal_schema")); }

  // The first value `sql` reads from the journal file; -1 for none.
  int numberOnFile(const QString& sql) {
    int number = -1;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v"));
      db.setDatabaseName(JournalFilePath(folder()));
      db.open();
      QSqlQuery query(db);
      if (query.exec(sql) && query.next()) number = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v"));
    return number;
  }
};

// A journal of the first version, with a cut update in it, as the first program wrote it.
TEST_F(JournalSchema, OlderJournalIsUpgradedInPlaceAndKeepsItsRecords) {
  QStringList first{QStringLiteral("CREATE TABLE journal_schema (version INTEGER NOT NULL)"),
                    QStringLiteral("INSERT INTO journal_schema (version) VALUES (1)")};
  first << JournalSchemaSteps(1)
        << QStringLiteral(
               "INSERT INTO update_records (id, state, started_ms, utc_offset_s, bench, address, "
               "identification_before, serial_before, mac_before, user_idn_before, locked_before, "
               "calibration_date_before, step_reached) VALUES ('old-1', 'open', 1700000000000, "
               "3600, 'bench-4', '192.168.0.254', 'Vantrel Electronics, 6210, 7654321, Rev 00.06 "
               "Ver 18.03.15', '7654321', '00-0D-3F-12-34-56', 'Line 3', 1, '', "
               "'reboot and relink')");
  makeFile(first);
  ASSERT_LT(1, JournalSchemaVersion());

  SqliteJournal journal(folder(), QString());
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
  EXPECT_EQ(numberOnFile(QStringLiteral("SELECT count(*) FROM update_records WHERE id = 'old-1' "
                                        "AND revision > sent_revision")),
            1);
  // What the newer version adds is written from now on.
  Run(journal, Facts("1111111", false), StepsUpTo(UpdateStep::Verification),
      UpdateResult::Verified);
  EXPECT_EQ(history(std::string("1111111")).front().programVersion, "1.0");
}

TEST_F(JournalSchema, NewerJournalIsRefusedWithItsVersion) {
  makeFile({QStringLiteral("CREATE TABLE journal_schema (version INTEGER NOT NULL)"),
            QStringLiteral("INSERT INTO journal_schema (version) VALUES (%1)")
                .arg(JournalSchemaVersion() + 1)});
  SqliteJournal journal(folder(), QString());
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
  const QByteArray damage(4096, '\x5a');
  QFile file(JournalFilePath(folder()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(damage);
  file.close();

  SqliteJournal journal(folder(), QString());
  std::string problem;
  EXPECT_FALSE(journal.hold(Facts("7654321"), problem));
  EXPECT_NE(problem.find("journal.sqlite: file is not a database"), std::string::npos) << problem;
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), damage);
}

TEST_F(JournalSchema, NewJournalCarriesItsVersionAndWritesAhead) {
  SqliteJournal journal(folder(), QString());
  std::string problem;
  ASSERT_TRUE(journal.open(problem)) << problem;
  EXPECT_EQ(versionOnFile(), JournalSchemaVersion());
  EXPECT_TRUE(QFile::exists(JournalFilePath(folder()) + QStringLiteral("-wal")));
}

}  // namespace
