// The history as the command line prints it: the table, JSON and CSV.
#include "cli/HistoryFormats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const std::string kOldIdn = "Vantrel Electronics, 6210, 7654321, Rev 00.06 Ver 18.03.15";
const std::string kNewIdn = "Vantrel Electronics, 6210, 7654321, Rev 00.07 Ver 18.08.31";

HistoryEntry Entry(const std::string& result, bool finished, bool after) {
  HistoryEntry entry;
  entry.id = "3f2a-record";
  entry.startedMs = 1781000000000;  // 2026-06-09 10:13:20 UTC
  entry.utcOffsetSeconds = 7200;
  entry.bench = "bench-4";
  entry.before.address = "192.168.0.254";
  entry.before.identification = kOldIdn;
  entry.before.serialNumber = "7654321";
  entry.before.macAddress = "00-0D-3F-12-34-56";
  entry.before.hasUserIdentification = true;
  entry.before.userIdentification =
      "Pr\xfc"
      "fplatz \"3\", left";
  entry.before.locked = true;
  entry.finished = finished;
  entry.result = result;
  entry.stepReached = after ? UpdateStep::Verification : UpdateStep::RebootAndRelink;
  if (after) {
    UnitFacts facts = entry.before;
    facts.identification = kNewIdn;
    entry.after = facts;
  }
  return entry;
}

TEST(HistoryFormats, ResultSaysWhetherTheUpdateIsFinished) {
  EXPECT_EQ(ResultText(Entry("updated and verified", true, true)), "updated and verified");
  EXPECT_EQ(ResultText(Entry("", false, false)), "cut, unfinished");
  EXPECT_EQ(ResultText(Entry("failed", false, false)), "failed, unfinished");
  EXPECT_EQ(FirmwareText(kOldIdn), "00.06 18.03.15");
  EXPECT_EQ(FirmwareText(""), "");
}

TEST(HistoryFormats, TableHasAHeadingAndOneUpdateALine) {
  const std::string table =
      HistoryTable({Entry("updated and verified", true, true), Entry("", false, false)});
  const std::string heading = table.substr(0, table.find('\n'));
  for (const char* column :
       {"time", "bench", "address", "serial number", "MAC address", "user identification",
        "firmware before", "firmware after", "result", "step", "record"})
    EXPECT_NE(heading.find(column), std::string::npos) << column;
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3);
  EXPECT_NE(table.find("2026-06-09 12:13:20  bench-4  192.168.0.254  7654321"), std::string::npos)
      << table;
  EXPECT_NE(table.find("00.06 18.03.15   00.07 18.08.31  updated and verified"), std::string::npos)
      << table;
  EXPECT_NE(table.find("cut, unfinished"), std::string::npos);
  EXPECT_NE(table.find("step 7 (reboot and relink)"), std::string::npos);
}

TEST(HistoryFormats, CsvQuotesWhatNeedsQuotingAndIsUtf8) {
  const QString csv = QString::fromUtf8(HistoryCsv({Entry("updated and verified", true, true)}));
  const QStringList lines = csv.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 3);  // heading, the update, and the end of the last line
  EXPECT_EQ(lines[0], QStringLiteral("time,bench,address,serial number,MAC address,user "
                                     "identification,firmware before,firmware after,result,step,"
                                     "record"));
  EXPECT_EQ(lines[1], QString::fromUtf8("2026-06-09 12:13:20,bench-4,192.168.0.254,7654321,"
                                        "00-0D-3F-12-34-56,\"Prüfplatz \"\"3\"\", left\","
                                        "00.06 18.03.15,00.07 18.08.31,updated and verified,"
                                        "step 11 (verification),3f2a-record"));
}

TEST(HistoryFormats, JsonCarriesEveryFieldWithUnknownsAsNull) {
  HistoryEntry cut = Entry("", false, false);
  cut.before.hasUserIdentification = false;
  const QJsonArray array =
      QJsonDocument::fromJson(HistoryJson({Entry("updated and verified", true, true), cut}))
          .array();
  ASSERT_EQ(array.size(), 2);
  const QJsonObject done = array[0].toObject();
  EXPECT_EQ(done["time"].toString(), "2026-06-09T12:13:20+02:00");
  EXPECT_EQ(done["serial_number"].toString(), "7654321");
  EXPECT_EQ(done["user_identification"].toString(), QString::fromUtf8("Prüfplatz \"3\", left"));
  EXPECT_EQ(done["firmware_after"].toString(), "00.07 18.08.31");
  EXPECT_EQ(done["identification_after"].toString(), QString::fromStdString(kNewIdn));
  EXPECT_EQ(done["result"].toString(), "updated and verified");
  EXPECT_TRUE(done["finished"].toBool());
  EXPECT_EQ(done["step"].toString(), "verification");
  EXPECT_TRUE(done["locked"].toBool());
  const QJsonObject open = array[1].toObject();
  EXPECT_TRUE(open["user_identification"].isNull());
  EXPECT_TRUE(open["firmware_after"].isNull());
  EXPECT_EQ(open["result"].toString(), "cut, unfinished");
  EXPECT_FALSE(open["finished"].toBool());
}

}  // namespace
