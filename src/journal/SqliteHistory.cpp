/*
 * Runs the history query through SQLite's C interface on the handle borrowed from Qt's connection,
 * and turns the stored UTF-8 back into single bytes on the way out. One entry is reused for all
 * rows, so a callback must copy what it wants to keep.
 */
#include "SqliteHistory.h"

#include "HistoryRows.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>

namespace {

// A row of a statement as ReadHistoryRow reads it. Texts come as UTF-8 and go back to the
// unit's bytes, one byte a character (characters beyond U+00FF, which the journal never
// writes, become '?').
class StatementRow {
 public:
  explicit StatementRow(sqlite3_stmt* statement) : statement_(statement) {}
  bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::int64_t number(int column) const { return sqlite3_column_int64(statement_, column); }
  void text(int column, std::string& bytes) const {
    const auto* utf8 = sqlite3_column_text(statement_, column);
    // Asked after sqlite3_column_text, so that the size is that of the UTF-8 form. A NULL gives
    // size 0, and the null pointer is never read.
    const int size = sqlite3_column_bytes(statement_, column);
    bytes.clear();
    for (int i = 0; i < size; ++i) {
      const unsigned char lead = utf8[i];
      if (lead < 0x80) {
        bytes += static_cast<char>(lead);
      } else if ((lead & 0xE0) == 0xC0 && i + 1 < size && lead <= 0xC3) {
        // C3 A9 becomes (03 << 6) | 29 = E9.
        bytes += static_cast<char>(((lead & 0x1F) << 6) | (utf8[++i] & 0x3F));
      } else if ((lead & 0xC0) != 0x80) {
        // Only a lead byte writes the '?'; continuation bytes match no branch, so the three bytes
        // E2 82 AC give a single one.
        bytes += '?';
      }
    }
  }

 private:
  sqlite3_stmt* statement_;
};

// The handle stays Qt's and must not be closed here. The type name is checked before the cast, as
// another driver's handle is of another type.
sqlite3* Handle(QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

// The unit's bytes in UTF-8, as the journal stores them.
std::string Utf8(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      text += c;
    } else {
      // E9 becomes C3 A9, the reverse of StatementRow::text, so the serial number matches its
      // stored form.
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
}

}  // namespace

std::optional<bool> ReadSqliteHistory(QSqlDatabase& db,
                                      const std::optional<std::string>& serialNumber,
                                      const std::function<void(const HistoryEntry&)>& each,
                                      QString& problem) {
  sqlite3* handle = Handle(db);
  if (handle == nullptr) return std::nullopt;
  const QByteArray sql = HistorySql(serialNumber.has_value()).toUtf8();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &statement,
                         nullptr) != SQLITE_OK) {
    problem = QString::fromUtf8(sqlite3_errmsg(handle));
    return false;
  }
  // SQLITE_STATIC makes SQLite keep the pointer without copying, so this string has to live until
  // the statement is finalized.
  const std::string serial = serialNumber ? Utf8(*serialNumber) : std::string();
  if (serialNumber) {
    sqlite3_bind_text(statement, 1, serial.data(), static_cast<int>(serial.size()), SQLITE_STATIC);
  }
  HistoryEntry entry;
  const StatementRow row(statement);
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    ReadHistoryRow(row, entry);
    each(entry);
  }
  // The message is read before finalizing, while the failed step is still the last call on the
  // handle. Rows already passed to `each` are not taken back.
  if (result != SQLITE_DONE) problem = QString::fromUtf8(sqlite3_errmsg(handle));
  sqlite3_finalize(statement);
  return result == SQLITE_DONE;
}
