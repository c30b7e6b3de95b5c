#include "cli/HistoryFormats.h"

#include "core/TerminalText.h"
#include "journal/RecordTime.h"
#include "update/IdentificationText.h"
#include "update/UpdateFinishing.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include <QString>

// A bench's history may hold a hundred thousand updates: each is formatted straight into the
// text, without a toolkit's string or JSON objects on the way.
namespace {
using Row = HistoryText::Row;

// RowOf must fill its columns in this same order. The heading is the first kept row of a table, so
// it counts toward the column widths, and it is the first line of the CSV.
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

// "2026-06-09 12:13:20", or "2026-06-09T12:13:20+02:00" (ISO 8601), as the bench's clock
// showed it when the update started; empty for a time outside the years 1970 to 9999.
std::optional<std::string> TimeText(const HistoryEntry& entry, bool iso) {
  const std::optional<RecordTime> time = RecordTimeOf(entry.startedMs, entry.utcOffsetSeconds);
  if (!time) return std::nullopt;
  char text[48];
  std::snprintf(
      text, sizeof text, iso ? "%04d-%02d-%02dT%02d:%02d:%02d" : "%04d-%02d-%02d %02d:%02d:%02d",
      static_cast<int>(time->year), time->month, time->day, time->hour, time->minute, time->second);
  if (!iso) return std::string(text);
  const int offset = time->utcOffsetSeconds;
  if (offset == 0) return std::string(text) + "Z";
  const int minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[16];  // the offset is under a day; room for any int the compiler cannot rule out
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return std::string(text) + zone;
}

std::string UserIdentification(const UnitFacts& facts) {
  return facts.hasUserIdentification ? facts.userIdentification : std::string();
}

std::string FirmwareAfter(const HistoryEntry& entry) {
  return entry.after ? FirmwareText(entry.after->identification) : std::string();
}

// The table and the CSV show this wording of the step; the JSON carries StepName instead.
std::string StepText(const HistoryEntry& entry) {
  return entry.stepReached ? StepReachedText(entry.stepReached) : std::string();
}

// One update's columns, in the heading's order.
Row RowOf(const HistoryEntry& entry) {
  const UnitFacts& unit = entry.before;
  return {TimeText(entry, false).value_or(kInvalidTimeText),
          entry.bench,
          entry.before.address,
          unit.serialNumber,
          unit.macAddress,
          UserIdentification(unit),
          FirmwareText(unit.identification),
          FirmwareAfter(entry),
          ResultText(entry),
          StepText(entry),
          entry.id};
}

// A table's line (UTF-8) in the terminal's encoding.
std::string LocalText(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())).toLocal8Bit().toStdString();
}

// A byte as the unit sent it (one byte a character, Latin-1), in UTF-8.
void AppendUtf8(std::string& out, char c) {
  // Latin-1 codes equal the first 256 Unicode code points, so two bytes are enough: 0xFC becomes
  // 0xC0 | 3 = 0xC3 and 0x80 | 0x3C = 0xBC.
  const auto code = static_cast<unsigned char>(c);
  if (code < 0x80) {
    out += c;
  } else {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void AppendUtf8(std::string& out, const std::string& bytes) {
  for (const char c : bytes) AppendUtf8(out, c);
}

// A cell a spreadsheet would take for a formula begins with one of these; it gets a "'" first,
// which makes it a text there.
bool LooksLikeFormula(const std::string& cell) {
  return !cell.empty() && std::string("=+-@\t\r").find(cell.front()) != std::string::npos;
}

// `utf8` as one cell: in quotes, with its quotes doubled, when it holds a comma, a quote or a
// line end.
void AppendCsvCell(std::string& out, const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
    out += utf8;
    return;
  }
  out += '"';
  for (const char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// On a terminal every cell's control characters are shown escaped.
void AppendCsvLine(std::string& out, const Row& row, bool terminal) {
  std::string cell;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ',';
    cell = LooksLikeFormula(row[i]) ? "'" : "";
    if (terminal) {
      cell += TerminalText(row[i]);
    } else {
      AppendUtf8(cell, row[i]);
    }
    AppendCsvCell(out, cell);
  }
  out += "\r\n";
}

// One JSON object, its members appended in order.
class JsonObject {
 public:
  // The braces follow the object's lifetime: the closing one is written by the destructor, so the
  // text is complete once the object goes out of scope. The string passed in must outlive it.
  explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
  ~JsonObject() { out_ += '}'; }
  // A copy would write a second closing brace into the same text.
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;

  void text(const char* key, const std::string& bytes) {
    name(key);
    out_ += '"';
    for (const char c : bytes) escaped(c);
    out_ += '"';
  }
  // Writes null for an absent value, so a reader can tell it from an empty text. The argument is
  // evaluated even when `present` is false, so callers must pass something valid in that case too.
  void optionalText(const char* key, bool present, const std::string& bytes) {
    if (present) return text(key, bytes);
    name(key);
    out_ += "null";
  }
  void boolean(const char* key, bool value) {
    name(key);
    out_ += value ? "true" : "false";
  }

 private:
  void name(const char* key) {
    if (!first_) out_ += ", ";
    first_ = false;
    out_ += '"';
    out_ += key;
    out_ += "\": ";
  }
  void escaped(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += c;
    } else if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
      // Valid JSON either way; escaped, no control character reaches a terminal.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", code);
      out_ += escape;
    } else {
      AppendUtf8(out_, c);
    }
  }

  std::string& out_;
  bool first_ = true;
};

void AppendJson(std::string& out, const HistoryEntry& entry) {
  const UnitFacts& unit = entry.before;
  const bool after = entry.after.has_value();
  JsonObject o(out);
  o.text("id", entry.id);
  const std::optional<std::string> time = TimeText(entry, true);
  o.optionalText("time", time.has_value(), time.value_or(""));
  o.text("bench", entry.bench);
  o.text("address", entry.before.address);
  o.text("serial_number", unit.serialNumber);
  o.text("mac_address", unit.macAddress);
  o.optionalText("user_identification", unit.hasUserIdentification, unit.userIdentification);
  o.boolean("locked", unit.locked);
  o.text("calibration_date", entry.before.calibrationDate);
  o.text("firmware_before", FirmwareText(unit.identification));
  o.optionalText("firmware_after", after, FirmwareAfter(entry));
  o.text("identification_before", unit.identification);
  o.optionalText("identification_after", after, after ? entry.after->identification : "");
  o.text("result", ResultText(entry));
  o.boolean("finished", entry.finished);
  o.optionalText("step", entry.stepReached.has_value(),
                 entry.stepReached ? StepName(*entry.stepReached) : "");
  o.text("error_line", entry.errorLine);
  o.text("program_version", entry.programVersion);
  o.text("image_checksums", entry.imageChecksums);
}

// Ends each cell of a table row kept in one text; no cell holds it (control characters are
// shown escaped).
constexpr char kCellEnd = '\x1f';
// The widest a table's cell is shown, its cut mark included: the longest result, a record's
// identifier and a unit's usual texts fit.
constexpr std::size_t kTableCellCharacters = 48;

// The table's line of a row kept as one text: each cell padded to its column's width.
void AppendTableLine(std::string& out, const std::string& row,
                     const std::array<std::size_t, HistoryText::kColumns>& widths) {
  const std::size_t start = out.size();
  std::size_t cell = 0;
  std::size_t column = 0;
  for (std::size_t end = row.find(kCellEnd); end != std::string::npos;
       cell = end + 1, end = row.find(kCellEnd, cell), ++column) {
    const std::string text = row.substr(cell, end - cell);
    out += text;
    if (column + 1 < HistoryText::kColumns)
      out.append(widths[column] - CharacterCount(text) + 2, ' ');
  }
  const std::size_t last = out.find_last_not_of(' ');
  out.resize(last == std::string::npos || last < start ? start : last + 1);
  out += '\n';
}

// Works for std::string and QByteArray alike, as both can be built from a pointer and a length.
template <typename Text>
Text Formatted(HistoryText::Format format, const std::vector<HistoryEntry>& entries) {
  HistoryText text(format);
  for (const HistoryEntry& entry : entries) text.add(entry);
  const std::string whole = text.finish();
  return Text(whole.data(), static_cast<int>(whole.size()));
}
}  // namespace

namespace {
// JSON and CSV pass to the sink in pieces of about this size.
constexpr std::size_t kSinkPieceBytes = 1 << 16;
}  // namespace

HistoryText::HistoryText(Format format, std::FILE* sink, bool terminal)
    : format_(format), sink_(sink), terminal_(terminal) {
  if (format_ == Format::Table) keepRow(kHeading);
  if (format_ == Format::Csv) AppendCsvLine(text_, kHeading, terminal_);
  if (format_ == Format::Json) text_ = "[";
}

void HistoryText::add(const HistoryEntry& entry) {
  switch (format_) {
    case Format::Table: {
      Row row = RowOf(entry);
      for (std::string& cell : row) cell = CutToWidth(TerminalText(cell), kTableCellCharacters);
      keepRow(row);
      return;
    }
    case Format::Json:
      text_ += first_ ? "\n" : ",\n";
      AppendJson(text_, entry);
      break;
    case Format::Csv:
      AppendCsvLine(text_, RowOf(entry), terminal_);
      break;
  }
  first_ = false;
  pass(kSinkPieceBytes);
}

void HistoryText::keepRow(const Row& row) {
  std::string kept;
  for (std::size_t i = 0; i < row.size(); ++i) {
    widths_[i] = std::max(widths_[i], CharacterCount(row[i]));
    kept += row[i];
    kept += kCellEnd;
  }
  rows_.push_back(std::move(kept));
}

// Does nothing without a sink or while less than `atLeast` is waiting; pass(0) therefore writes
// whatever is left. Clearing the text afterwards keeps a piece from being written twice.
void HistoryText::pass(std::size_t atLeast) {
  if (sink_ == nullptr || text_.size() < atLeast) return;
  std::fwrite(text_.data(), 1, text_.size(), sink_);
  text_.clear();
}

std::string HistoryText::finish() {
  std::string line;
  for (const std::string& row : rows_) {
    line.clear();
    AppendTableLine(line, row, widths_);
    text_ += LocalText(line);
    pass(kSinkPieceBytes);
  }
  if (format_ == Format::Json) text_ += first_ ? "]\n" : "\n]\n";
  pass(0);
  return std::move(text_);
}

// Empty when no revision is found. Six date digits are split in pairs without reordering: revision
// "00.07" with the made-up digits "010203" gives "00.07 01.02.03". With another number of digits
// the revision stands alone.
std::string FirmwareText(const std::string& identification) {
  const IdentificationFields fields = ParseIdentification(identification);
  if (fields.revision.empty()) return std::string();
  const std::string& d = fields.dateDigits;
  if (d.size() != 6) return fields.revision;
  return fields.revision + " " + d.substr(0, 2) + "." + d.substr(2, 2) + "." + d.substr(4, 2);
}

// An entry without a result shows as "cut", and one that is not finished gets a suffix, so both
// together read "cut, unfinished".
std::string ResultText(const HistoryEntry& entry) {
  std::string text = entry.result.empty() ? "cut" : entry.result;
  if (!entry.finished) text += ", unfinished";
  return text;
}

std::string HistoryTable(const std::vector<HistoryEntry>& entries) {
  return Formatted<std::string>(HistoryText::Format::Table, entries);
}

QByteArray HistoryJson(const std::vector<HistoryEntry>& entries) {
  return Formatted<QByteArray>(HistoryText::Format::Json, entries);
}

QByteArray HistoryCsv(const std::vector<HistoryEntry>& entries) {
  return Formatted<QByteArray>(HistoryText::Format::Csv, entries);
}
