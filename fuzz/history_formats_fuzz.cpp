// The history's table, JSON and CSV of a record whose texts are arbitrary bytes and whose
// numbers are any numbers: JSON that parses, no control character in the table or in the CSV
// on a terminal, every cell a spreadsheet would take for a formula begins with "'", and the
// table's lines stay within their cells' width.
#include "cli/HistoryFormats.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Takes the fuzzer's bytes apart: numbers first, then texts ended by a NUL.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::int64_t number() {
    std::int64_t value = 0;
    const std::size_t take = size_ - at_ < sizeof value ? size_ - at_ : sizeof value;
    std::memcpy(&value, data_ + at_, take);
    at_ += take;
    return value;
  }
  std::string text() {
    std::string out;
    while (at_ < size_ && data_[at_] != 0) out += static_cast<char>(data_[at_++]);
    if (at_ < size_) ++at_;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void NoControl(const std::string& text, bool crlf) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (crlf && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) continue;
    if (c < 0x20 || c == 0x7F) __builtin_trap();
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
      __builtin_trap();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  HistoryEntry entry;
  entry.startedMs = in.number();
  entry.utcOffsetSeconds = static_cast<int>(in.number());
  entry.finished = (in.number() & 1) != 0;
  entry.id = in.text();
  entry.bench = in.text();
  entry.before.address = in.text();
  entry.before.identification = in.text();
  entry.before.serialNumber = in.text();
  entry.before.macAddress = in.text();
  entry.before.userIdentification = in.text();
  entry.before.hasUserIdentification = !entry.before.userIdentification.empty();
  entry.result = in.text();
  entry.errorLine = in.text();
  const std::string after = in.text();
  if (!after.empty()) {
    entry.after = entry.before;
    entry.after->identification = after;
  }

  QJsonParseError error{};
  QJsonDocument::fromJson(HistoryJson({entry, entry}), &error);
  if (error.error != QJsonParseError::NoError) __builtin_trap();

  const std::string table = HistoryTable({entry});
  NoControl(table, false);
  for (std::size_t start = 0, end = table.find('\n'); end != std::string::npos;
       start = end + 1, end = table.find('\n', start))
    if (end - start > HistoryText::kColumns * 4 * 52) __builtin_trap();

  HistoryText csv(HistoryText::Format::Csv, nullptr, true);
  csv.add(entry);
  const std::string shown = csv.finish();
  NoControl(shown, true);
  // Every cell of the update's line, unquoted: none begins as a formula would.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = shown.find("\r\n") + 2; i < shown.size(); ++i) {
    const char c = shown[i];
    if (c == '"') {
      if (quoted && i + 1 < shown.size() && shown[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else if (c == '\r' && !quoted) {
      break;
    } else {
      cells.back() += c;
    }
  }
  for (const std::string& cell : cells)
    if (!cell.empty() && std::strchr("=+-@", cell.front()) != nullptr) __builtin_trap();
  return 0;
}
