#include "cli/HistoryFormats.h"

#include "cli/TerminalOutput.h"
#include "update/IdentificationText.h"
#include "update/UpdateFinishing.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {
constexpr std::size_t kColumns = 11;
using Row = std::array<std::string, kColumns>;

const Row kHeading{"time",
                   "bench",
                   "address",
                   "serial number",
                   "MAC address",
                   "user identification",
                   "firmware before",
                   "firmware after",
                   "result",
                   "step",
                   "record"};

QString Text(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QDateTime StartTime(const HistoryEntry& entry) {
  return QDateTime::fromMSecsSinceEpoch(entry.startedMs, Qt::OffsetFromUTC, entry.utcOffsetSeconds);
}

std::string UserIdentification(const UnitFacts& facts) {
  return facts.hasUserIdentification ? facts.userIdentification : std::string();
}

std::string FirmwareAfter(const HistoryEntry& entry) {
  return entry.after ? FirmwareText(entry.after->identification) : std::string();
}

std::string StepText(const HistoryEntry& entry) {
  return entry.stepReached ? StepReachedText(entry.stepReached) : std::string();
}

// One update's columns, in the heading's order.
Row RowOf(const HistoryEntry& entry) {
  const UnitFacts& unit = entry.before.unit;
  return {StartTime(entry).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(),
          entry.bench,
          entry.address,
          unit.serialNumber,
          unit.macAddress,
          UserIdentification(unit),
          FirmwareText(unit.identification),
          FirmwareAfter(entry),
          ResultText(entry),
          StepText(entry),
          entry.id};
}

QString CsvField(const std::string& bytes) {
  QString field = Text(bytes);
  if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) &&
      !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r'))) {
    return field;
  }
  field.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + field + QLatin1Char('"');
}

QString CsvLine(const Row& row) {
  QStringList fields;
  for (const std::string& cell : row) fields << CsvField(cell);
  return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QJsonValue OptionalText(bool present, const std::string& text) {
  return present ? QJsonValue(Text(text)) : QJsonValue(QJsonValue::Null);
}

QJsonObject JsonOf(const HistoryEntry& entry) {
  const UnitFacts& unit = entry.before.unit;
  return QJsonObject{
      {"id", Text(entry.id)},
      {"time", StartTime(entry).toString(Qt::ISODate)},
      {"bench", Text(entry.bench)},
      {"address", Text(entry.address)},
      {"serial_number", Text(unit.serialNumber)},
      {"mac_address", Text(unit.macAddress)},
      {"user_identification", OptionalText(unit.hasUserIdentification, unit.userIdentification)},
      {"locked", unit.locked},
      {"calibration_date", Text(entry.before.calibrationDate)},
      {"firmware_before", Text(FirmwareText(unit.identification))},
      {"firmware_after", OptionalText(entry.after.has_value(), FirmwareAfter(entry))},
      {"identification_before", Text(unit.identification)},
      {"identification_after",
       OptionalText(entry.after.has_value(), entry.after ? entry.after->identification : "")},
      {"result", Text(ResultText(entry))},
      {"finished", entry.finished},
      {"step", OptionalText(entry.stepReached.has_value(),
                            entry.stepReached ? StepName(*entry.stepReached) : "")},
      {"error_line", Text(entry.errorLine)},
      {"program_version", Text(entry.programVersion)},
      {"image_checksums", Text(entry.imageChecksums)}};
}
}  // namespace

std::string FirmwareText(const std::string& identification) {
  const IdentificationFields fields = ParseIdentification(identification);
  if (fields.revision.empty()) return std::string();
  const std::string& d = fields.dateDigits;
  if (d.size() != 6) return fields.revision;
  return fields.revision + " " + d.substr(0, 2) + "." + d.substr(2, 2) + "." + d.substr(4, 2);
}

std::string ResultText(const HistoryEntry& entry) {
  std::string text = entry.result.empty() ? "cut" : entry.result;
  if (!entry.finished) text += ", unfinished";
  return text;
}

std::string HistoryTable(const std::vector<HistoryEntry>& entries) {
  std::vector<Row> rows{kHeading};
  rows.reserve(entries.size() + 1);
  for (const HistoryEntry& entry : entries) {
    Row row = RowOf(entry);
    for (std::string& cell : row) cell = PlainTerminalText(cell);
    rows.push_back(std::move(row));
  }
  std::array<std::size_t, kColumns> widths{};
  for (const Row& row : rows)
    for (std::size_t i = 0; i < kColumns; ++i) widths[i] = std::max(widths[i], row[i].size());
  std::string table;
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < kColumns; ++i) {
      line += row[i];
      if (i + 1 < kColumns) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    table += line + '\n';
  }
  return table;
}

QByteArray HistoryJson(const std::vector<HistoryEntry>& entries) {
  QJsonArray array;
  for (const HistoryEntry& entry : entries) array.append(JsonOf(entry));
  return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray HistoryCsv(const std::vector<HistoryEntry>& entries) {
  QString csv = CsvLine(kHeading);
  for (const HistoryEntry& entry : entries) csv += CsvLine(RowOf(entry));
  return csv.toUtf8();
}
