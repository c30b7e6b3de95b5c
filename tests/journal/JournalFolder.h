#pragma once

#include "PortableTest.h"
#include "journal/SqliteJournal.h"
#include "update/JournalRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A temporary folder of the test's own, removed with it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "journal-test-XXXXXX").string();
    if (MakeTemporaryFolder(pattern)) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A journal folder of the test's own, and the unit facts the tests hold.
class JournalFolder : public ::testing::Test {
 protected:
  const std::string& folder() const { return dir_.path(); }

  static UnitFacts Facts(const std::string& serial, bool locked = true) {
    UnitFacts facts;
    facts.identification = "Vantrel Electronics, 6210, " + serial + ", Rev 00.06 Ver 18.03.15";
    facts.serialNumber = serial;
    facts.macAddress = "00-0D-3F-12-34-56";
    facts.hasUserIdentification = true;
    facts.userIdentification =
        "Pr\xfc"
        "fplatz 3";  // one byte, 0xFC, as the unit has it
    facts.locked = locked;
    facts.firmwareDate = "180315";
    facts.calibrationDate = "2024-05-02";
    facts.address = "192.168.0.254";
    return facts;
  }

  static UpdateOutcome Outcome(UpdateResult result, UpdateStep step) {
    UpdateOutcome outcome;
    outcome.result = result;
    outcome.step = step;
    return outcome;
  }

  // An update of `facts` run through `steps`, ended with `result` unless `cut`; the update
  // layer decides what the record keeps, as the procedures have it decided.
  static void Run(SqliteJournal& journal, const UnitFacts& facts,
                  const std::vector<UpdateStep>& steps, UpdateResult result, bool cut = false) {
    std::string problem;
    ASSERT_TRUE(journal.hold(facts, problem)) << problem;
    for (const UpdateStep step : steps) {
      journal.stepStarted(step);
      journal.stepEnded(step, StepOutcome::Success());
    }
    if (!cut)
      CloseRecord(journal, Outcome(result, steps.empty() ? UpdateStep::BootSector : steps.back()));
  }

  std::vector<HistoryEntry> history(const std::optional<std::string>& serial = {}) const {
    std::vector<HistoryEntry> entries;
    std::string problem;
    EXPECT_TRUE(ReadJournalHistory(folder(), serial, entries, problem)) << problem;
    return entries;
  }

 private:
  TemporaryFolder dir_;
};

// Every step of an update, from the first image to the final check.
inline std::vector<UpdateStep> StepsUpTo(UpdateStep last) {
  std::vector<UpdateStep> steps;
  for (const StepDescription& d : UpdateSteps()) {
    if (d.step == UpdateStep::Identification || d.step == UpdateStep::WebPages) continue;
    steps.push_back(d.step);
    if (d.step == last) break;
  }
  return steps;
}
