#pragma once

#include "journal/SqliteJournal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

// A journal folder of the test's own, and the unit facts the tests hold.
class JournalFolder : public ::testing::Test {
 protected:
  QString folder() const { return dir_.path(); }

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

  // An update of `facts` run through `steps`, ended with `result` unless `cut`.
  static void Run(SqliteJournal& journal, const UnitFacts& facts,
                  const std::vector<UpdateStep>& steps, UpdateResult result, bool cut = false) {
    std::string problem;
    ASSERT_TRUE(journal.hold(facts, problem)) << problem;
    for (const UpdateStep step : steps) {
      journal.stepStarted(step);
      journal.stepEnded(step, StepOutcome::Success());
    }
    if (!cut) journal.close(Outcome(result, steps.empty() ? UpdateStep::BootSector : steps.back()));
  }

  std::vector<HistoryEntry> history(const std::optional<std::string>& serial = {}) const {
    std::vector<HistoryEntry> entries;
    std::string problem;
    EXPECT_TRUE(ReadJournalHistory(folder(), serial, entries, problem)) << problem;
    return entries;
  }

 private:
  QTemporaryDir dir_;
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
