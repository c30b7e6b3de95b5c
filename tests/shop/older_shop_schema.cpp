// Leaves the shop's database named by the URL given as an older program would: the tables of
// the version before this program's, holding one finished update. Prints this program's
// version of the tables.
#include "journal/JournalSchema.h"
#include "journal/ShopAddress.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {
// Builds the older tables from this program's own schema steps. If the current version were 5,
// steps 1 to 4 would run and 4 would be stored as the version. Stops at the first statement that
// fails and prints it with the database's error.
bool MakeOlderTables(QSqlDatabase& db) {
  const int older = JournalSchemaVersion() - 1;
  QStringList statements{
      QStringLiteral("CREATE TABLE journal_schema (version INTEGER NOT NULL)"),
      QStringLiteral("INSERT INTO journal_schema (version) VALUES (%1)").arg(older)};
  for (int version = 1; version <= older; ++version) statements << JournalSchemaSteps(version);
  // Comes after the steps because they create update_records; the columns named here must exist in
  // the older version.
  statements << QStringLiteral(
      "INSERT INTO update_records (id, state, started_ms, utc_offset_s, bench, address, "
      "identification_before, serial_before, mac_before, user_idn_before, locked_before, "
      "calibration_date_before, step_reached, result) VALUES ('older-1', 'finished', "
      "1700000000000, 0, 'bench-4', '192.168.0.254', 'Vantrel Electronics, 6210, 3141592, Rev "
      "00.06 Ver 18.03.15', '3141592', '00-0D-3F-12-34-56', 'Line 3', 1, '', 'verification', "
      "'updated and verified')");
  QSqlQuery query(db);
  for (const QString& statement : statements) {
    if (!query.exec(statement)) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(statement), qPrintable(query.lastError().text()));
      return false;
    }
  }
  return true;
}
}  // namespace

int main(int argc, char* argv[]) {
  // Qt needs the application object before it loads the database driver plugin.
  QCoreApplication app(argc, argv);
  ShopAddress address;
  QString problem;
  // The argument count is tested first, so argv[1] is read only if it was given.
  if (argc != 2 || !ReadShopAddress(QString::fromLocal8Bit(argv[1]), address, problem)) {
    std::fprintf(stderr, "usage: older_shop_schema URL (%s)\n", qPrintable(problem));
    return 2;
  }
  bool made = false;
  {
    // The inner block destroys this handle before removeDatabase runs; Qt requires that no handle
    // to a connection is left when it is removed.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("older"));
    db.setHostName(address.host);
    db.setPort(address.port);
    db.setUserName(address.user);
    db.setDatabaseName(address.database);
    db.setConnectOptions(address.options.join(QLatin1Char(';')));
    if (!db.open()) {
      std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
    } else {
      made = MakeOlderTables(db);
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("older"));
  // Standard output carries nothing but the version number; errors go to stderr, and the exit code
  // is 0, 1 for a database failure or 2 for wrong usage.
  if (made) std::printf("%d\n", JournalSchemaVersion());
  return made ? 0 : 1;
}
