// Leaves the shop's database named by the URL given as an older program would: the tables of
// the version before this program's, holding one finished update. Prints this program's
// version of the tables.
#include "JournalSchema.h"
#include "PgDatabase.h"

#include "journal/ShopAddress.h"

#include <cstdio>

namespace {
// Runs the statements in the order they were collected and stops at the first one refused, naming
// it on stderr and returning false.
bool MakeOlderTables(SqlDatabase& db) {
  const int older = JournalSchemaVersion() - 1;
  std::vector<std::string> statements{
      "CREATE TABLE journal_schema (version INTEGER NOT NULL)",
      "INSERT INTO journal_schema (version) VALUES (" + std::to_string(older) + ")"};
  // Versions are built up from 1 in rising order and end one short of the current: with a current
  // version of 3, the steps of 1 and 2 run and those of 3 are left out.
  for (int version = 1; version <= older; ++version)
    for (const std::string& statement : JournalSchemaSteps(version))
      statements.push_back(statement);
  // The record comes last because the steps above have to make its table first. Columns are named,
  // so the ones left out take their defaults; a name used here must already exist in the older
  // version.
  statements.push_back(
      "INSERT INTO update_records (id, state, started_ms, utc_offset_s, bench, address, "
      "identification_before, serial_before, mac_before, user_idn_before, locked_before, "
      "calibration_date_before, step_reached, result) VALUES ('older-1', 'finished', "
      "1700000000000, 0, 'bench-4', '192.168.0.254', 'Vantrel Electronics, 6210, 3141592, Rev "
      "00.06 Ver 18.03.15', '3141592', '00-0D-3F-12-34-56', 'Line 3', 1, '', 'verification', "
      "'updated and verified')");
  for (const std::string& statement : statements) {
    std::string problem;
    if (!db.run(statement, {}, problem)) {
      std::fprintf(stderr, "%s: %s\n", statement.c_str(), problem.c_str());
      return false;
    }
  }
  return true;
}
}  // namespace

int main(int argc, char* argv[]) {
  ShopAddress address;
  std::string problem;
  // The count is tested first, so argv[1] is read only when it was given. With a wrong count the
  // reason in the usage line stays empty.
  if (argc != 2 || !ReadShopAddress(argv[1], address, problem)) {
    std::fprintf(stderr, "usage: older_shop_schema URL (%s)\n", problem.c_str());
    // Exit code 2 stands for a bad command line or address, 1 for a database that could not be
    // reached or filled.
    return 2;
  }
  const std::unique_ptr<PgDatabase> db = PgDatabase::Connect(address, nullptr, problem);
  if (!db) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  if (!MakeOlderTables(*db)) return 1;
  std::printf("%d\n", JournalSchemaVersion());
  return 0;
}
