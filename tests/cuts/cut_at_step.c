// Preloaded into update6210-cli by the cut tests: ends the process with SIGKILL at the start
// of the step named by CUT_AT_STEP ("reboot and relink"), right after the journal's
// transaction that records that start was committed and before the step sends anything.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int (*StepFunction)(sqlite3_stmt*);

// The journal records a step's start with this statement, inside one transaction.
static const char kStepStart[] = "UPDATE update_records SET step_reached = '%s'";

int sqlite3_step(sqlite3_stmt* statement) {
  static StepFunction real = NULL;
  static int armed = 0;
  if (real == NULL) real = (StepFunction)dlsym(RTLD_NEXT, "sqlite3_step");
  const int result = real(statement);
  const char* step = getenv("CUT_AT_STEP");
  if (step == NULL || result != SQLITE_DONE) return result;

  char* sql = sqlite3_expanded_sql(statement);
  if (sql != NULL) {
    char wanted[128];
    snprintf(wanted, sizeof wanted, kStepStart, step);
    if (strncmp(sql, wanted, strlen(wanted)) == 0) {
      armed = 1;
    } else if (armed && strcmp(sql, "COMMIT") == 0) {
      raise(SIGKILL);
    }
    sqlite3_free(sql);
  }
  return result;
}
