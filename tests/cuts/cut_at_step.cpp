// Preloaded into update6210-cli by the cut tests: ends the process with SIGKILL at the start
// of the step named by CUT_AT_STEP ("reboot and relink"; "write-back|verification": the first
// of them that starts), right after the journal's transaction that records that start was
// committed and before the step sends anything.
#include <dlfcn.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

namespace {
using StepFunction = int (*)(sqlite3_stmt*);

// The journal records a step's start with this statement, inside one transaction.
std::string StepStart(const char* step) {
  return std::string("UPDATE update_records SET step_reached = '") + step + "'";
}

bool StartsWith(const char* text, const std::string& start) {
  return std::string(text).compare(0, start.size(), start) == 0;
}

// Whether `sql` records the start of one of the steps named in `steps`, separated by '|'.
bool StartsOneOf(const char* sql, const std::string& steps) {
  for (std::size_t from = 0; from <= steps.size();) {
    const std::size_t bar = std::min(steps.find('|', from), steps.size());
    if (StartsWith(sql, StepStart(steps.substr(from, bar - from).c_str()))) return true;
    from = bar + 1;
  }
  return false;
}
}  // namespace

extern "C" int sqlite3_step(sqlite3_stmt* statement) {
  static const auto real = reinterpret_cast<StepFunction>(dlsym(RTLD_NEXT, "sqlite3_step"));
  static bool armed = false;
  const int result = real(statement);
  const char* step = std::getenv("CUT_AT_STEP");
  if (step == nullptr || result != SQLITE_DONE) return result;

  char* sql = sqlite3_expanded_sql(statement);
  if (sql == nullptr) return result;
  if (StartsOneOf(sql, step)) {
    armed = true;
  } else if (armed && std::string(sql) == "COMMIT") {
    std::raise(SIGKILL);
  }
  sqlite3_free(sql);
  return result;
}
