#pragma once

#include "SqlDatabase.h"

#include <string>
#include <vector>

// The journal's tables, in SQL that SQLite and PostgreSQL both take, with the version they
// carry. A newer program upgrades an older database in place, one version at a time, each in
// a transaction; an older program refuses a newer database.

// The version this program writes and reads.
int JournalSchemaVersion();

// The statements that bring a database from version `version - 1` to `version` (1 makes the
// tables of an empty database). Tests make older databases from them.
const std::vector<std::string>& JournalSchemaSteps(int version);

// Brings `db` to JournalSchemaVersion(): makes the tables of a new database, upgrades an older
// one. False with `problem` for a newer database or a failed statement.
bool PrepareJournalSchema(SqlDatabase& db, std::string& problem);
