// A record copied between two journals, as between a bench and its shop: stored once however
// often it comes, and never undone by a copy that is behind.
#include "JournalFolder.h"
#include "JournalSchema.h"
#include "RecordCopy.h"
#include "SqliteDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

class RecordCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto* db : {&from_, &to_}) {
      std::string problem;
      *db = SqliteDatabase::Open(dir_.path() + (db == &from_ ? "/from" : "/to"), problem);
      ASSERT_TRUE(*db) << problem;
      ASSERT_TRUE(PrepareJournalSchema(**db, problem)) << problem;
    }
  }

  SqliteDatabase& Db(const char* name) { return std::string(name) == "from" ? *from_ : *to_; }

  // Record "r1" in `name` with `state` at `revision`, with `steps` steps.
  void Put(const char* name, const char* state, int revision, int steps) {
    SqliteDatabase& db = Db(name);
    std::string problem;
    ASSERT_TRUE(db.run("DELETE FROM update_steps", {}, problem)) << problem;
    ASSERT_TRUE(db.run("DELETE FROM update_records", {}, problem)) << problem;
    ASSERT_TRUE(
        db.run("INSERT INTO update_records (id, state, started_ms, utc_offset_s, bench, "
               "address, identification_before, serial_before, mac_before, "
               "locked_before, calibration_date_before, revision) VALUES ('r1', ?, 1, "
               "0, ?, 'a', 'i', '7654321', 'm', 1, '', ?)",
               {SqlValue::Text(state), SqlValue::Text(std::string("bench-") + name),
                SqlValue::Integer(revision)},
               problem))
        << problem;
    for (int seq = 1; seq <= steps; ++seq)
      ASSERT_TRUE(
          db.run("INSERT INTO update_steps (record_id, seq, step, started_ms) "
                 "VALUES ('r1', ?, 'save', 1)",
                 {SqlValue::Integer(seq)}, problem))
          << problem;
  }

  // What `to` holds of "r1": its bench (where the copy came from), state, revision, steps.
  std::tuple<std::string, std::string, int, int> Held() {
    std::tuple<std::string, std::string, int, int> held;
    int records = 0;
    std::string problem;
    EXPECT_TRUE(to_->run(
        "SELECT bench, state, revision, (SELECT count(*) FROM update_steps), "
        "(SELECT count(*) FROM update_records) FROM update_records",
        {},
        [&](const SqlRow& row) {
          row.text(0, std::get<0>(held));
          row.text(1, std::get<1>(held));
          std::get<2>(held) = static_cast<int>(row.number(2));
          std::get<3>(held) = static_cast<int>(row.number(3));
          records = static_cast<int>(row.number(4));
        },
        problem))
        << problem;
    EXPECT_EQ(records, 1);
    return held;
  }

 private:
  TemporaryFolder dir_;
  std::unique_ptr<SqliteDatabase> from_;
  std::unique_ptr<SqliteDatabase> to_;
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
      std::string problem;
      ASSERT_TRUE(Db("to").run("DELETE FROM update_records", {}, problem)) << problem;
    }
    CopiedRecord copied;
    std::string problem;
    ASSERT_TRUE(CopyRecord(Db("from"), Db("to"), "r1", copied, problem)) << problem;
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
  CopiedRecord copied;
  std::string problem;
  EXPECT_FALSE(CopyRecord(Db("from"), Db("to"), "nowhere", copied, problem));
  EXPECT_EQ(problem, "no record nowhere");
}

}  // namespace
