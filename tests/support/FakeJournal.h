#pragma once

#include "core/UpdateJournal.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A journal in memory for procedure tests: records what it is asked, in order, and answers
// from what the test set. `events` reads "hold 123456 locked", "start boot sector",
// "end boot sector", "close failed in reboot and relink", "released lock as found",
// "resume rec-1".
class FakeJournal : public UpdateJournal {
 public:
  std::vector<std::string> events;
  std::vector<UnitFacts> held;
  std::vector<UnfinishedUpdate> records;  // what unfinished() returns
  std::string holdProblem;                // not empty: hold fails with it
  std::string resumeProblem;              // not empty: resume fails with it
  std::string writeProblem;               // what failedWrite() says
  // Runs at each hold, for a test to see what the unit was sent before it.
  std::function<void()> onHold;
  std::optional<JournalRecord> record;  // the run's record, once a hold made it

  bool hold(const UnitFacts& facts, std::string& problem) override {
    if (onHold) onHold();
    events.push_back("hold " + facts.serialNumber + (facts.locked ? " locked" : ""));
    if (!holdProblem.empty()) {
      problem = holdProblem;
      return false;
    }
    held.push_back(facts);
    if (!record) record = JournalRecord{};
    record->lockedAsFound = record->lockedAsFound || facts.locked;
    return true;
  }
  std::vector<UnfinishedUpdate> unfinished() override { return records; }
  bool resume(const std::string& id, std::string& problem) override {
    events.push_back("resume " + id);
    problem = resumeProblem;
    return resumeProblem.empty();
  }
  bool complete(const std::string& id, const UnitFacts& facts, std::string& problem) override {
    events.push_back("complete " + id + " " + facts.macAddress);
    completed.push_back(facts);
    problem = holdProblem;
    return holdProblem.empty();
  }
  std::vector<UnitFacts> completed;  // what complete() was given, in order
  bool closeUnfinished(const std::string& id, const std::string& reason,
                       std::string& problem) override {
    events.push_back("close unfinished " + id + ": " + reason);
    problem = resumeProblem;
    return resumeProblem.empty();
  }
  // The run's record as the fake keeps it: held facts open one, the steps follow it.
  std::optional<JournalRecord> runRecord() const override { return record; }
  std::string failedWrite() const override { return writeProblem; }
  void close(const RecordEnd& end) override {
    std::string event = "close ";
    switch (end.result) {
      case UpdateResult::Verified:
        event += "verified";
        break;
      case UpdateResult::VerifiedWithoutWebPages:
        event += "verified without web pages";
        break;
      case UpdateResult::Failed:
        event += std::string("failed in ") + StepName(end.step);
        break;
      case UpdateResult::Declined:
        event += "declined";
        break;
      case UpdateResult::ImagesNotReady:
        event += "images not ready";
        break;
    }
    events.push_back(event);
    if (record) record->open = end.stayOpen;
  }
  void released(const RecordRelease& release) override {
    events.push_back(release.lockAsFound ? "released lock as found" : "released lock left open");
    if (record && release.fate != RecordRelease::Fate::Kept) record.reset();
  }
  void readAfter(const UnitFacts& facts) override {
    events.push_back("read after " + facts.identification);
  }
  void stepStarted(UpdateStep step) override {
    events.push_back(std::string("start ") + StepName(step));
    if (record) record->stepsStarted.push_back(step);
  }
  void stepEnded(UpdateStep step, const StepOutcome& outcome) override {
    events.push_back(std::string("end ") + StepName(step) + (outcome.succeeded ? "" : " failed"));
  }
};
