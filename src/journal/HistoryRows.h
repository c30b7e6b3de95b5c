#pragma once

#include "journal/HistoryEntry.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// The history's query, and how one of its rows becomes a HistoryEntry, whichever interface
// reads the rows.

// Every record, newest first; with one '?' for the serial number when `bySerial`.
QString HistorySql(bool bySerial);

// The step a stored name stands for; empty for none.
std::optional<UpdateStep> StepNamed(const std::string& name);

// Fills `entry` from a row of HistorySql(), in place, so that its texts keep their room from
// one record to the next. `Row` gives isNull(column), text(column, bytes) (the unit's bytes,
// one byte a character) and number(column).
template <typename Row>
void ReadHistoryRow(const Row& row, HistoryEntry& entry) {
  row.text(0, entry.id);
  entry.startedMs = row.number(1);
  entry.utcOffsetSeconds = static_cast<int>(row.number(2));
  row.text(3, entry.bench);
  row.text(4, entry.address);
  entry.before.address = entry.address;
  UnitFacts& unit = entry.before;
  row.text(5, unit.identification);
  row.text(6, unit.serialNumber);
  row.text(7, unit.macAddress);
  unit.hasUserIdentification = !row.isNull(8);
  row.text(8, unit.userIdentification);
  unit.locked = row.number(9) != 0;
  row.text(10, entry.before.calibrationDate);
  std::string step;
  row.text(11, step);
  entry.stepReached = StepNamed(step);
  entry.endedMs = row.isNull(12) ? std::nullopt : std::optional<std::int64_t>(row.number(12));
  std::string state;
  row.text(13, state);
  entry.finished = state == "finished";
  row.text(14, entry.result);
  row.text(15, entry.errorLine);
  if (row.isNull(16)) {
    entry.after.reset();
  } else {
    if (!entry.after) entry.after.emplace();
    row.text(16, entry.after->identification);
  }
  row.text(17, entry.programVersion);
  row.text(18, entry.imageChecksums);
}
