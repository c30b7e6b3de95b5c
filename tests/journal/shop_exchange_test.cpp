// What goes between a bench's journal and its shop, on two SQLite files: texts with any bytes
// arrive whole, a record the shop refuses or that is damaged is marked and the others go on,
// a value larger than the program writes is refused as damaged, and the open records are read
// a page at a time.
#include "JournalFolder.h"
#include "JournalSchema.h"
#include "JournalStore.h"
#include "RecordCopy.h"
#include "ShopExchange.h"
#include "SqliteDatabase.h"
#include "TextBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

class ShopExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto* db : {&bench_, &shop_}) {
      std::string problem;
      *db = SqliteDatabase::Open(dir_.path() + (db == &bench_ ? "/bench" : "/shop"), problem);
      ASSERT_TRUE(*db) << problem;
      ASSERT_TRUE(PrepareJournalSchema(**db, problem)) << problem;
    }
  }

  // Record `id` in `db` with user identification `user`.
  static void Put(SqliteDatabase& db, const std::string& id, const std::string& user,
                  const std::string& serial = "7654321", std::int64_t startedMs = 1) {
    std::string problem;
    ASSERT_TRUE(
        db.run("INSERT INTO update_records (id, state, started_ms, utc_offset_s, bench, "
               "address, identification_before, serial_before, mac_before, "
               "user_idn_before, locked_before, calibration_date_before) VALUES (?, "
               "'open', ?, 0, 'b', 'a', 'i', ?, 'm', ?, 1, '')",
               {SqlValue::Text(id), SqlValue::Integer(startedMs), SqlValue::Text(serial),
                SqlValue::Text(user)},
               problem))
        << problem;
  }

  std::vector<std::string> sendAll(std::vector<std::string>& remarks) {
    Revisions waiting;
    std::string problem;
    EXPECT_TRUE(ListWaiting(*bench_, "", waiting, problem)) << problem;
    EXPECT_TRUE(SendWaiting(
        *bench_, *shop_, waiting, [&](const std::string& line) { remarks.push_back(line); },
        problem))
        << problem;
    std::vector<std::string> ids;
    for (const auto& record : waiting) ids.push_back(record.first);
    return ids;
  }

  std::string shopText(const std::string& id, const char* column) {
    std::string text;
    std::string problem;
    EXPECT_TRUE(shop_->run(
        std::string("SELECT ") + column + " FROM update_records WHERE id = ?", {SqlValue::Text(id)},
        [&](const SqlRow& row) { row.text(0, text); }, problem))
        << problem;
    return text;
  }

  TemporaryFolder dir_;
  std::unique_ptr<SqliteDatabase> bench_;
  std::unique_ptr<SqliteDatabase> shop_;
};

TEST_F(ShopExchangeTest, TextsWithAnyBytesArriveWhole) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  Put(*bench_, "nul", std::string("A\0B", 3) + every.substr(0, 200));
  std::vector<std::string> remarks;
  EXPECT_EQ(sendAll(remarks).size(), 1u);
  EXPECT_TRUE(remarks.empty());
  RecordCopy copy;
  std::string problem;
  ASSERT_TRUE(ReadRecordCopy(*shop_, "nul", copy, problem)) << problem;
  EXPECT_EQ(copy.record[RecordColumn::UserIdentificationBefore].text,
            std::string("A\0B", 3) + every.substr(0, 200));
}

TEST(TextBytes, NulIsKeptAsTheSymbolForNulAndReadBackEitherWay) {
  EXPECT_EQ(Utf8(std::string("a\0b", 3)),
            "a\xe2\x90\x80"
            "b");
  std::string bytes;
  for (const std::string& stored : {std::string("a\xe2\x90\x80"
                                                "b"),
                                    std::string("a\0b", 3)}) {
    BytesFromUtf8(stored.data(), stored.size(), bytes);
    EXPECT_EQ(bytes, std::string("a\0b", 3));
  }
  BytesFromUtf8("\xe2\x82\xac", 3, bytes);  // a character no byte becomes
  EXPECT_EQ(bytes, "?");
}

TEST_F(ShopExchangeTest, RefusedAndDamagedRecordsAreMarkedAndTheOthersGo) {
  std::string problem;
  // The shop refuses one serial number, as a constraint of its own would.
  ASSERT_TRUE(
      shop_->run("CREATE TRIGGER refuse BEFORE INSERT ON update_records WHEN "
                 "NEW.serial_before = 'refuse-me' BEGIN SELECT RAISE(ABORT, 'no such "
                 "serial here'); END",
                 {}, problem))
      << problem;
  Put(*bench_, "refused", "x", "refuse-me", 1);
  Put(*bench_, "damaged", std::string(257, 'x'), "7654321", 2);
  for (int n = 0; n < 10; ++n) Put(*bench_, "next-" + std::to_string(n), "y", "7654321", 3 + n);
  std::vector<std::string> remarks;
  EXPECT_EQ(sendAll(remarks).size(), 12u);
  ASSERT_EQ(remarks.size(), 2u);
  EXPECT_EQ(remarks[0],
            "record refused was refused: no such serial here; it stays in this bench's journal");
  EXPECT_EQ(remarks[1],
            "record damaged is damaged: its user_idn_before is longer than 256 characters; it "
            "stays in this bench's journal");
  for (int n = 0; n < 10; ++n)
    EXPECT_EQ(shopText("next-" + std::to_string(n), "id"), "next-" + std::to_string(n));
  EXPECT_EQ(shopText("refused", "id"), "");
  // The bench keeps why; neither is sent again until it changes.
  std::string why;
  ASSERT_TRUE(bench_->run(
      "SELECT shop_refusal FROM update_records WHERE id = 'refused'", {},
      [&](const SqlRow& row) { row.text(0, why); }, problem));
  EXPECT_EQ(why, "no such serial here");
  remarks.clear();
  EXPECT_TRUE(sendAll(remarks).empty());
  ASSERT_TRUE(
      bench_->run("UPDATE update_records SET revision = revision + 1, serial_before = "
                  "'7654321' WHERE id = 'refused'",
                  {}, problem));
  EXPECT_EQ(sendAll(remarks), std::vector<std::string>{"refused"});
  EXPECT_EQ(shopText("refused", "id"), "refused");
}

TEST_F(ShopExchangeTest, DamagedShopRecordsAreNotOfferedAndTheRestIsReadInPages) {
  const std::size_t many = kOpenRecordsAtOnce * 2 + 3;
  for (std::size_t n = 0; n < many; ++n)
    Put(*shop_, "open-" + std::to_string(n), "y", "7654321", static_cast<std::int64_t>(n % 7));
  Put(*shop_, "huge", std::string(1 << 20, 'x'));
  std::string problem;
  ASSERT_TRUE(
      shop_->run("INSERT INTO update_steps (record_id, seq, step, started_ms, "
                 "error_line) VALUES ('open-0', 1, 'save', 1, ?)",
                 {SqlValue::Text(std::string(5000, 'e'))}, problem));
  std::vector<ShopRecord> records;
  std::vector<std::string> remarks;
  ASSERT_TRUE(ReadOpenElsewhere(
      *bench_, *shop_, records, [&](const std::string& line) { remarks.push_back(line); }, problem))
      << problem;
  EXPECT_EQ(records.size(), many - 1);
  std::set<std::string> ids;
  for (const ShopRecord& record : records) ids.insert(record.record.id);
  EXPECT_EQ(ids.size(), many - 1);
  EXPECT_EQ(ids.count("open-0"), 0u);
  ASSERT_EQ(remarks.size(), 2u);
  EXPECT_NE(std::find(remarks.begin(), remarks.end(),
                      "record huge is damaged: its user_idn_before is longer than 256 "
                      "characters: not offered"),
            remarks.end());
  EXPECT_NE(std::find(remarks.begin(), remarks.end(),
                      "record open-0 is damaged: a step: its error_line is longer than 4096 "
                      "characters: not offered"),
            remarks.end());
}

}  // namespace
