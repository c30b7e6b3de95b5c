#pragma once

#include "core/OperatorDisplay.h"

#include <string>
#include <vector>

// What a technician checks on the bench when the unit cannot be reached: one heading per way
// of failing, then the same checks. The window's Progress Window, the command line's standard
// error and the help's error guide give these words.
enum class BenchFailure {
  NothingFound,  // the search ended without an answer
  SearchFailed,  // the search itself failed
  LinkFailed,    // the unit did not take the link
};

struct BenchChecklistRow {
  BenchFailure failure;
  const char* heading;
};

// One row per way of failing.
const std::vector<BenchChecklistRow>& BenchChecklistTable();
// The checks, one a line, in the order to make them.
const std::vector<const char*>& BenchChecks();
// The heading of `failure` followed by the checks, one a line.
std::vector<std::string> BenchChecklist(BenchFailure failure);
// Replaces the Progress Window's text with the checklist of `failure`.
void ShowBenchChecklist(OperatorDisplay& display, BenchFailure failure);
