/*
 * Wraps the caller's work in BEGIN and COMMIT; a rollback's own error is dropped so that `problem`
 * keeps the first reason.
 */
#include "SqlDatabase.h"

bool InTransaction(SqlDatabase& db, const std::function<bool(std::string& problem)>& work,
                   std::string& problem) {
  if (!db.run("BEGIN", {}, problem)) return false;
  std::string ignored;
  if (!work(problem)) {
    db.run("ROLLBACK", {}, ignored);
    return false;
  }
  if (db.run("COMMIT", {}, problem)) return true;
  db.run("ROLLBACK", {}, ignored);
  return false;
}
