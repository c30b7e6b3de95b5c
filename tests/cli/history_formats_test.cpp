// The history as the command line prints it: the table, JSON and CSV.
#include "cli/HistoryFormats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// The firmware text is drawn from the end of such a string: "Rev 00.06 Ver 18.03.15" becomes
// "00.06 18.03.15".
const std::string kOldIdn = "Vantrel Electronics, 6210, 7654321, Rev 00.06 Ver 18.03.15";
const std::string kNewIdn = "Vantrel Electronics, 6210, 7654321, Rev 00.07 Ver 18.08.31";

// The flag `after` sets both the step reached and whether there are facts from after the update.
// `finished` and `result` are independent of it, so a test can combine them freely.
HistoryEntry Entry(const std::string& result, bool finished, bool after) {
  HistoryEntry entry;
  entry.id = "3f2a-record";
  entry.startedMs = 1781000000000;  // 2026-06-09 10:13:20 UTC
  // Two hours east of UTC, which is why the expected outputs show 12:13:20 for a start at 10:13:20
  // UTC.
  entry.utcOffsetSeconds = 7200;
  entry.bench = "bench-4";
  entry.before.address = "192.168.0.254";
  entry.before.identification = kOldIdn;
  entry.before.serialNumber = "7654321";
  entry.before.macAddress = "00-0D-3F-12-34-56";
  entry.before.hasUserIdentification = true;
  // The byte 0xfc is "ü" in Latin-1. The literal is split after it because "f" is a hex digit too,
  // and the escape would otherwise take it in.
  entry.before.userIdentification =
      "Pr\xfc"
      "fplatz \"3\", left";
  entry.before.locked = true;
  entry.finished = finished;
  entry.result = result;
  entry.stepReached = after ? UpdateStep::Verification : UpdateStep::RebootAndRelink;
  if (after) {
    // Starts from a copy, so the identification is the only fact that differs before and after.
    UnitFacts facts = entry.before;
    facts.identification = kNewIdn;
    entry.after = facts;
  }
  return entry;
}

// A finished update shows its result as it is. An unfinished one gets ", unfinished" added, with
// "cut" standing in when no result was recorded.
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
  // The heading and the two updates each end in a newline, the last line included.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3);
  EXPECT_NE(table.find("2026-06-09 12:13:20  bench-4  192.168.0.254  7654321"), std::string::npos)
      << table;
  // Columns are padded to their widest cell and parted by two spaces. "firmware before" has 15
  // characters and its value 14, which makes three spaces; "firmware after" has 14, as its value
  // does, which leaves two.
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
  // The user identification holds a comma and quotes, so the cell is quoted and each inner quote
  // doubled. Cells that merely contain spaces or parentheses stay bare.
  EXPECT_EQ(lines[1], QString::fromUtf8("2026-06-09 12:13:20,bench-4,192.168.0.254,7654321,"
                                        "00-0D-3F-12-34-56,\"Prüfplatz \"\"3\"\", left\","
                                        "00.06 18.03.15,00.07 18.08.31,updated and verified,"
                                        "step 11 (verification),3f2a-record"));
}

TEST(HistoryFormats, JsonCarriesEveryFieldWithUnknownsAsNull) {
  // Only the flag is cleared and the text stays in place, so the null expected below has to come
  // from the flag and not from an empty string.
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
  // The result repeats the table's wording, while `finished` carries the same fact as a boolean
  // for programs to read.
  EXPECT_EQ(open["result"].toString(), "cut, unfinished");
  EXPECT_FALSE(open["finished"].toBool());
}

// The CSV's lines after its heading, its cells split at commas outside quotes.
std::vector<std::vector<std::string>> CsvCells(const std::string& csv) {
  std::vector<std::vector<std::string>> lines;
  // There is at least one cell from the start and after each line's end, so back() is valid
  // throughout the loop.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (c == '"') {
      // A doubled quote closes and reopens the quoting. In "a""b" the second quote closes, sees
      // another behind it and adds one quote to the cell; the third reopens, and the cell reads
      // a"b.
      quoted = !quoted;
      if (!quoted && i + 1 < csv.size() && csv[i + 1] == '"') cells.back() += '"';
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else if (c == '\r' && !quoted && i + 1 < csv.size() && csv[i + 1] == '\n') {
      // Only a CR LF pair outside quotes ends a line; a lone CR stays in its cell. Text after the
      // last pair is dropped, so the CSV must end its last line.
      lines.push_back(cells);
      cells.assign(1, std::string());
      ++i;
    } else {
      cells.back() += c;
    }
  }
  // Needs at least the heading to have been read: erasing from an empty vector is undefined.
  lines.erase(lines.begin());
  return lines;
}

// Takes the length from the array, so a zero byte inside does not cut the text short.
std::string Text(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Feeds the entries one by one and relies on finish() to return the text whole, heading included.
std::string Csv(const std::vector<HistoryEntry>& entries, bool terminal) {
  HistoryText text(HistoryText::Format::Csv, nullptr, terminal);
  for (const HistoryEntry& entry : entries) text.add(entry);
  return text.finish();
}

// Only the first character counts: "=", "+", "-", "@", a tab or a carriage return brings a leading
// apostrophe, while the "=" inside "Bench 4 = left" changes nothing.
TEST(HistoryFormats, CsvCellsASpreadsheetWouldTakeForFormulasBeginWithAQuote) {
  const struct {
    const char* name;
    std::string userIdentification;
    std::string cell;
  } cases[] = {
      {"equals", "=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
      {"plus", "+1+1", "'+1+1"},
      {"minus", "-2+3", "'-2+3"},
      {"at", "@SUM(A1)", "'@SUM(A1)"},
      {"tab", "\t=1", "'\t=1"},
      {"carriage return", "\r=1", "'\r=1"},
      {"ordinary", "Bench 4 = left", "Bench 4 = left"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryEntry entry = Entry("updated and verified", true, true);
    entry.before.userIdentification = c.userIdentification;
    const auto lines = CsvCells(Text(HistoryCsv({entry})));
    // One line also for the "\r=1" case: the carriage return inside the cell must not split the
    // record.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][5], c.cell);
    // The other cells, a time and a MAC address among them, stay as they were.
    EXPECT_EQ(lines[0][0], "2026-06-09 12:13:20");
    // Its hyphens do not lead the cell, so no apostrophe is added.
    EXPECT_EQ(lines[0][4], "00-0D-3F-12-34-56");
  }
}

TEST(HistoryFormats, CsvOnATerminalShowsNoControlByteAndAFileKeepsThem) {
  HistoryEntry entry = Entry("updated and verified", true, true);
  // Holds control bytes below 0x20 and also 0x9b, an eight-bit control in Latin-1 that turns into
  // the two bytes 0xc2 0x9b in UTF-8.
  entry.before.userIdentification = "\x1b]0;pwned\x07\x1b[2J\r\b\x9b";
  entry.before.serialNumber = "\t7654321";
  entry.bench = "=cmd|' /C calc'!A0";
  const std::string shown = Csv({entry}, true);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    // The CR LF that ends a CSV line is the one place where control bytes may stand; a CR from the
    // unit must come out escaped.
    const bool lineEnd = c == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n';
    if (lineEnd) ++i;
    EXPECT_TRUE(lineEnd || c >= 0x20) << "byte " << int(c) << " at " << i;
    EXPECT_NE(c, 0x7f);
    // In UTF-8 the controls U+0080 to U+009F are written as 0xc2 and a byte below 0xa0, so
    // checking single bytes would miss them.
    EXPECT_FALSE(c == 0xc2 && i + 1 < shown.size() &&
                 static_cast<unsigned char>(shown[i + 1]) < 0xa0)
        << "an eight-bit control at " << i;
  }
  const auto cells = CsvCells(shown)[0];
  EXPECT_EQ(cells[1], "'=cmd|' /C calc'!A0");
  // The tab gets both treatments: the apostrophe because it leads the cell, and the escape \x09 in
  // its own place. The next cell begins with 0x1b, which is escaped but brings no apostrophe.
  EXPECT_EQ(cells[3], "'\\x097654321");
  EXPECT_EQ(cells[5], "\\x1b]0;pwned\\x07\\x1b[2J\\x0d\\x08\\x9b");
  // Written to a file, the cell keeps the unit's bytes (in UTF-8), behind its quote.
  const auto kept = CsvCells(Csv({entry}, false))[0];
  EXPECT_EQ(kept[3], "'\t7654321");
  EXPECT_EQ(kept[5], "\x1b]0;pwned\x07\x1b[2J\r\b\xc2\x9b");
}

TEST(HistoryFormats, TableShowsControlsEscapedAndCutsLongCells) {
  HistoryEntry entry = Entry("updated and verified", true, true);
  entry.before.userIdentification = "\x1b]0;pwned\x07";
  HistoryEntry huge = Entry("failed", false, false);
  huge.bench = std::string(1 << 20, 'b');
  const std::string table = HistoryTable({entry, huge});
  EXPECT_NE(table.find("\\x1b]0;pwned\\x07"), std::string::npos) << table;
  EXPECT_EQ(table.find('\x1b'), std::string::npos);
  std::size_t start = 0;
  // Allows 50 bytes for each of the 11 columns, 550 a line. A cut cell of 45 letters, three dots
  // and the two spaces between columns comes to just 50, so the megabyte of bench name must not
  // get through.
  for (std::size_t end = table.find('\n'); end != std::string::npos;
       start = end + 1, end = table.find('\n', start))
    EXPECT_LT(end - start, 11u * 50u) << "a line of " << end - start << " bytes";
  EXPECT_NE(table.find(std::string(45, 'b') + "...  "), std::string::npos);
}

TEST(HistoryFormats, TimesOutsideTheYears1970To9999AreInvalid) {
  // The limits apply to the bench's own clock: 253402300799999 is the last millisecond of 9999 in
  // UTC, and an offset of one hour pushes it out. The offset has a limit of its own, as a whole
  // day is refused even where the sum would be a valid time. The extreme numbers must be refused
  // without overflowing on the way.
  const struct {
    const char* name;
    std::int64_t ms;
    int offset;
    const char* shown;
  } cases[] = {
      {"first second", 0, 0, "1970-01-01 00:00:00"},
      {"last second", 253402300799999, 0, "9999-12-31 23:59:59"},
      {"before 1970 by the bench's clock", 0, -3600, nullptr},
      {"after 9999 by the bench's clock", 253402300799999, 3600, nullptr},
      {"before 1970", -1, 0, nullptr},
      {"after 9999", 253402300800000, 0, nullptr},
      {"the smallest number", std::numeric_limits<std::int64_t>::min(), 0, nullptr},
      {"the largest number", std::numeric_limits<std::int64_t>::max(), 0, nullptr},
      {"an offset of a day", 1781000000000, 86400, nullptr},
      {"the smallest offset", 1781000000000, std::numeric_limits<int>::min(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryEntry entry = Entry("failed", true, false);
    entry.startedMs = c.ms;
    entry.utcOffsetSeconds = c.offset;
    // A null in the table stands for a refused time. The CSV and the table then print words, while
    // the JSON gives null.
    const std::string expected = c.shown != nullptr ? c.shown : "invalid time";
    EXPECT_EQ(CsvCells(Text(HistoryCsv({entry})))[0][0], expected);
    EXPECT_NE(HistoryTable({entry}).find(expected), std::string::npos);
    const QJsonValue time =
        QJsonDocument::fromJson(HistoryJson({entry})).array()[0].toObject()["time"];
    EXPECT_EQ(time.isNull(), c.shown == nullptr);
  }
}

TEST(HistoryFormats, JsonEscapesEveryControlCharacter) {
  HistoryEntry entry = Entry("updated and verified", true, true);
  // The length is given because the string ends in a real zero byte, which the constructor would
  // otherwise take for the terminator.
  entry.before.userIdentification = std::string("\x1b\x7f\x9b\0", 4);
  const QByteArray json = HistoryJson({entry});
  EXPECT_NE(json.indexOf("\\u001b\\u007f\\u009b\\u0000"), -1) << json.constData();
  // Newlines are let through as they belong to the layout of the JSON, not to a value.
  for (const char c : json) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n');
  // Reading the JSON back must give the same four characters, the zero among them, so the escaping
  // loses nothing.
  EXPECT_EQ(QJsonDocument::fromJson(json).array()[0].toObject()["user_identification"].toString(),
            QString::fromLatin1(entry.before.userIdentification.data(), 4));
}

}  // namespace
