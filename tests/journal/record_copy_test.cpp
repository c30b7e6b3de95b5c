// A record copied between two journals, as between a bench and its shop: stored once however
// often it comes, and never undone by a copy that is behind.
#include "RecordCopy.h"
#include "journal/JournalSchema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

class RecordCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"from", "to"}) {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(dir_.filePath(name));
      ASSERT_TRUE(db.open());
      QString problem;
      ASSERT_TRUE(PrepareJournalSchema(db, problem)) << problem.toStdString();
    }
  }
  void TearDown() override {
    for (const char* name : {"from", "to"}) {
      QSqlDatabase::database(name).close();
      QSqlDatabase::removeDatabase(name);
    }
  }

  static QSqlDatabase Db(const char* name) { return QSqlDatabase::database(name); }

  // Record "r1" in `name` with `state` at `revision`, with `steps` steps.
  static void Put(const char* name, const char* state, int revision, int steps) {
    QSqlQuery q(Db(name));
    q.exec(QStringLiteral("DELETE FROM update_steps"));
    q.exec(QStringLiteral("DELETE FROM update_records"));
    ASSERT_TRUE(q.exec(
        QStringLiteral(
            "INSERT INTO update_records (id, state, started_ms, utc_offset_s, bench, address, "
            "identification_before, serial_before, mac_before, locked_before, "
            "calibration_date_before, revision) VALUES ('r1', '%1', 1, 0, 'bench-%2', 'a', 'i', "
            "'7654321', 'm', 1, '', %3)")
            .arg(QLatin1String(state), QLatin1String(name))
            .arg(revision)));
    for (int seq = 1; seq <= steps; ++seq)
      ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO update_steps (record_id, seq, step, "
                                        "started_ms) VALUES ('r1', %1, 'save', 1)")
                             .arg(seq)));
  }

  // What `to` holds of "r1": its bench (where the copy came from), state, revision, steps.
  static std::tuple<std::string, std::string, int, int> Held() {
    QSqlQuery q(Db("to"));
    q.exec(
        QStringLiteral("SELECT bench, state, revision, (SELECT count(*) FROM update_steps), "
                       "(SELECT count(*) FROM update_records) FROM update_records"));
    if (!q.next()) return {};
    EXPECT_EQ(q.value(4).toInt(), 1);
    return {q.value(0).toString().toStdString(), q.value(1).toString().toStdString(),
            q.value(2).toInt(), q.value(3).toInt()};
  }

 private:
  QTemporaryDir dir_;
};

TEST_F(RecordCopyTest, ACopyReplacesOnlyWhatIsBehindIt) {
  struct Case {
    const char* name;
    const char* fromState;
    int fromRevision;
    const char* toState;  // nullptr: `to` holds no copy yet
    int toRevision;
    bool replaced;
  };
  const std::vector<Case> cases{
      {"new", "open", 4, nullptr, 0, true},
      {"newer revision", "open", 9, "open", 4, true},
      {"the same again", "open", 4, "open", 4, false},
      {"older revision", "open", 3, "open", 4, false},
      {"closed over open with a lower revision", "finished", 3, "open", 12, true},
      {"open never over closed", "open", 30, "finished", 12, false},
      {"newer closed", "finished", 13, "finished", 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("from", c.fromState, c.fromRevision, 3);
    if (c.toState != nullptr) {
      Put("to", c.toState, c.toRevision, 1);
    } else {
      QSqlQuery(Db("to")).exec(QStringLiteral("DELETE FROM update_records"));
    }
    QSqlDatabase from = Db("from");
    QSqlDatabase to = Db("to");
    CopiedRecord copied;
    QString problem;
    ASSERT_TRUE(CopyRecord(from, to, QStringLiteral("r1"), copied, problem))
        << problem.toStdString();
    EXPECT_EQ(copied.replaced, c.replaced);
    EXPECT_EQ(copied.revision, c.fromRevision);
    const auto expected = c.replaced ? std::make_tuple(std::string("bench-from"),
                                                       std::string(c.fromState), c.fromRevision, 3)
                                     : std::make_tuple(std::string("bench-to"),
                                                       std::string(c.toState), c.toRevision, 1);
    EXPECT_EQ(Held(), expected);
  }
}

TEST_F(RecordCopyTest, AMissingRecordIsAFailure) {
  QSqlDatabase from = Db("from");
  QSqlDatabase to = Db("to");
  CopiedRecord copied;
  QString problem;
  EXPECT_FALSE(CopyRecord(from, to, QStringLiteral("nowhere"), copied, problem));
  EXPECT_EQ(problem.toStdString(), "no record nowhere");
}

}  // namespace
