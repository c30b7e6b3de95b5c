/*
 * Puts begin, commit and rollback around a piece of work; a refused commit is rolled back after
 * its error is read.
 */
#include "SqlTransaction.h"

#include <QSqlError>

bool InTransaction(QSqlDatabase& db, const std::function<bool(QString& problem)>& work,
                   QString& problem) {
  if (!db.transaction()) {
    problem = db.lastError().text();
    return false;
  }
  if (!work(problem)) {
    db.rollback();
    return false;
  }
  if (db.commit()) return true;
  problem = db.lastError().text();
  db.rollback();
  return false;
}
