#pragma once

#include "journal/HistoryEntry.h"

#include <QByteArray>

#include <array>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

// The history of updates as the command line prints it: time, bench, address, serial number,
// MAC address, user identification, firmware before and after, result, the step reached, and
// the record's identifier. Texts are the unit's bytes, one byte a character.

// Builds the printed history one update at a time, as the journal hands them out: a table with
// a heading for a terminal (in its encoding, control characters shown escaped, each cell cut
// at a fixed width with a mark), a JSON array of objects, or CSV (RFC 4180) with a heading;
// JSON and CSV in UTF-8. A CSV cell that a spreadsheet would take for a formula (one that
// begins with '=', '+', '-', '@', a tab or a carriage return) begins with "'". A time outside
// the years 1970 to 9999 is "invalid time" (null in JSON).
class HistoryText {
 public:
  enum class Format { Table, Json, Csv };
  // With `sink`, JSON and CSV go there as they grow, and the table at the end. `terminal`: the
  // CSV goes to a terminal, with every cell's control characters shown escaped.
  explicit HistoryText(Format format, std::FILE* sink = nullptr, bool terminal = false);

  void add(const HistoryEntry& entry);
  // The whole text, or what is left of it when there is a sink (which then gets it); the
  // table's columns are as wide as their widest cell.
  std::string finish();

  static constexpr std::size_t kColumns = 11;
  using Row = std::array<std::string, kColumns>;

 private:
  void keepRow(const Row& row);
  void pass(std::size_t atLeast);

  Format format_;
  std::FILE* sink_;
  bool terminal_;
  // The table's rows, the heading first, each in one text with its cells ended by a separator,
  // and how wide each column must be.
  std::deque<std::string> rows_;
  std::array<std::size_t, kColumns> widths_{};
  std::string text_;   // what is not yet passed to the sink
  bool first_ = true;  // no update added yet
};

std::string HistoryTable(const std::vector<HistoryEntry>& entries);
QByteArray HistoryJson(const std::vector<HistoryEntry>& entries);
QByteArray HistoryCsv(const std::vector<HistoryEntry>& entries);

// "00.07 18.08.31" from an identification string; empty when it names no revision.
std::string FirmwareText(const std::string& identification);
// What became of an update: its result, "cut" when the program ended without one, and
// ", unfinished" while the unit may lack what the record holds.
std::string ResultText(const HistoryEntry& entry);
