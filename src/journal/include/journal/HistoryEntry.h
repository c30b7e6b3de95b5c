#pragma once

#include "core/UnfinishedUpdate.h"
#include "core/UnitFacts.h"
#include "core/UpdateSteps.h"

#include <cstdint>
#include <optional>
#include <string>

// One update as the history lists it. Texts are bytes as the unit sent them.
struct HistoryEntry {
  std::string id;
  std::int64_t startedMs = 0;  // since 1970, UTC
  int utcOffsetSeconds = 0;    // the bench's offset from UTC when the update started
  std::optional<std::int64_t> endedMs;
  std::string bench;
  UnitFacts before;  // as identification found the unit, where it was reached among them
  // The unit as read at the end; empty: not read.
  std::optional<UnitFacts> after;
  bool finished = false;  // false: the unit may still lack what the record holds
  std::string result;     // empty: the program ended without saying (it was cut)
  std::optional<UpdateStep> stepReached;
  std::string errorLine;
  std::string programVersion;
  std::string imageChecksums;
  // Not empty: the record is damaged (a value larger than the program writes) and says why;
  // its values are not to be trusted.
  std::string damage;
};
