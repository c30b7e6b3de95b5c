#pragma once

#include "journal/HistoryEntry.h"

#include <QByteArray>

#include <string>
#include <vector>

// The history of updates as the command line prints it: time, bench, address, serial number,
// MAC address, user identification, firmware before and after, result, the step reached, and
// the record's identifier. Texts are the unit's bytes, one byte a character.

// A table with a heading, one update a line, for a terminal (in its encoding; control
// characters shown as '?').
std::string HistoryTable(const std::vector<HistoryEntry>& entries);
// A JSON array of objects, UTF-8.
QByteArray HistoryJson(const std::vector<HistoryEntry>& entries);
// CSV (RFC 4180) with a heading, UTF-8.
QByteArray HistoryCsv(const std::vector<HistoryEntry>& entries);

// "00.07 18.08.31" from an identification string; empty when it names no revision.
std::string FirmwareText(const std::string& identification);
// What became of an update: its result, "cut" when the program ended without one, and
// ", unfinished" while the unit may lack what the record holds.
std::string ResultText(const HistoryEntry& entry);
