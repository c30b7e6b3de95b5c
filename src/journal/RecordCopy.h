#pragma once

#include <QSqlDatabase>
#include <QString>

#include <cstdint>

// A record with its steps copied from one journal database to another (a bench's SQLite file,
// a shop's PostgreSQL database), in SQL both take. The copy replaces the one already there
// only when it is further along: a closed record over an open one, or a higher revision of the
// same state; so a record is stored once however often it is copied, and an older copy never
// undoes a newer one. One transaction in `to`.
struct CopiedRecord {
  std::int64_t revision = 0;  // the revision read from `from`
  bool replaced = false;      // `to` took it
};
bool CopyRecord(QSqlDatabase& from, QSqlDatabase& to, const QString& id, CopiedRecord& copied,
                QString& problem);
