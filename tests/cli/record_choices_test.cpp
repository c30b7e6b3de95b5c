// Which unfinished record the command line gives a unit: a blank unit only its label's, another
// bench's only when named, and a label that is not the unit's stops the run.
#include "CommandHarness.h"
#include "FakeJournal.h"
#include "PortableTest.h"

#include "cli/ExitCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const std::string kSerial = "7654321";
const std::string kMac = "00-0D-3F-AB-CD-EF";  // not the simulated unit's own

// The unit as its first reboot onto the new firmware left it, blank.
HarnessSetup BlankUnit() {
  HarnessSetup setup;
  setup.unit.firmwareDate = "180831";
  setup.unit.serial = "";
  setup.unit.rebootSilentMs = 300;
  setup.options.yes = true;
  setup.options.webPages = false;
  return setup;
}

UnfinishedUpdate CutRecord(bool otherBench) {
  UnfinishedUpdate record;
  record.id = "rec-1";
  record.startedAt = "2026-12-16 14:03";
  record.bench = otherBench ? "bench-4" : "this bench";
  record.otherBench = otherBench;
  record.stepReached = UpdateStep::RebootAndRelink;
  record.facts.identification =
      "Vantrel Electronics, 6210, " + kSerial + ", Rev 00.06 Ver 18.03.15";
  record.facts.serialNumber = kSerial;
  record.facts.macAddress = kMac;
  record.facts.hasUserIdentification = true;
  record.facts.userIdentification = "Line 3";
  return record;
}

struct Case {
  const char* name;
  bool otherBench;
  std::string labelSerial;
  std::string recordId;
  int exitCode;
  std::string says;  // on standard error
  bool finished;
};

TEST(RecordChoices, ABlankUnitGetsOnlyItsLabelsRecordAndAnotherBenchsOnlyByName) {
  const std::vector<Case> cases{
      {"no label", false, "", "", kExitWrongUse,
       "--yes alone never gives a blank unit the values of a record", false},
      {"named without its label", false, "", "rec-1", kExitWrongUse,
       "the unit's serial number field is blank", false},
      {"another unit's label", false, "1111111", "", kExitNothingToDo,
       "No unfinished update holds the serial number 1111111 of the unit's label.", false},
      {"its label", false, kSerial, "", kExitDone, "An update of this unit was cut", true},
      {"another bench's, with --yes", true, kSerial, "", kExitNothingToDo,
       "finish it with --record rec-1", false},
      {"another bench's, named", true, kSerial, "rec-1", kExitDone, "(another bench).", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HarnessSetup setup = BlankUnit();
    setup.options.labelSerial = c.labelSerial;
    setup.options.recordId = c.recordId;
    CommandHarness run(setup);
    FakeJournal journal;
    journal.records = {CutRecord(c.otherBench)};
    run.u.journal = &journal;
    const CommandOutcome outcome = run.run(RunUpdateCommand);

    const std::string errors = run.stderrText.text();
    EXPECT_EQ(outcome.exitCode, c.exitCode) << errors;
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    const sim::UnitSnapshot after = run.simulated.unit().snapshot();
    EXPECT_EQ(after.saved.serial, c.finished ? kSerial : "");
    EXPECT_EQ(after.saved.mac == kMac, c.finished);
    EXPECT_EQ(std::count(journal.events.begin(), journal.events.end(), "resume rec-1"),
              c.finished ? 1 : 0);
  }
}

// On a terminal the label and the answer are typed. Another bench's record is finished on a
// typed yes; a typed no leaves it, and the unit leaves locked as the record found it.
TEST(RecordChoices, OnATerminalTheLabelAndTheAnswerAreTyped) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    int fds[2];
    ASSERT_EQ(OpenPipe(fds), 0);
    const std::string typed = kSerial + "\n" + (yes ? "yes\n" : "no\n");
    ASSERT_EQ(::write(fds[1], typed.data(), typed.size()), static_cast<int>(typed.size()));
    ::close(fds[1]);
    HarnessSetup setup = BlankUnit();
    setup.options.yes = false;
    setup.inputFd = fds[0];
    CommandHarness run(setup);
    run.cliRun.prompt = &run.prompt;
    FakeJournal journal;
    UnfinishedUpdate record = CutRecord(true);
    record.facts.locked = true;
    journal.records = {record};
    run.u.journal = &journal;
    const CommandOutcome outcome = run.run(RunUpdateCommand);

    const std::string errors = run.stderrText.text();
    const sim::UnitSnapshot after = run.simulated.unit().snapshot();
    EXPECT_EQ(after.saved.serial, yes ? kSerial : "") << errors;
    EXPECT_TRUE(after.saved.calLocked) << errors;
    if (!yes) {
      EXPECT_EQ(outcome.exitCode, kExitNothingToDo) << errors;
    }
    ::close(fds[0]);
  }
}

// A blank unit on the new firmware that this bench holds no record of is in the middle of an
// update elsewhere; one whose update another bench runs now names that bench. identify says
// what update says, and neither changes the unit.
TEST(RecordChoices, IdentifyAndUpdateSayThatTheUnitIsInAnUpdateElsewhere) {
  const std::string midUpdate =
      "The unit at 192.168.0.254 has no serial number: it is in the middle of an update "
      "elsewhere, or one was cut there.";
  const std::string underWay =
      "The unit at 192.168.0.254 is being updated on bench bench-4 (since 2026-12-16 14:03): one "
      "unit, one update.";
  struct Row {
    const char* name;
    CommandOutcome (*command)(CliRun&);
    bool underWayThere;
    int exitCode;
    std::string says;
  };
  const Row rows[] = {
      {"identify, no record", RunIdentifyCommand, false, kExitNothingToDo, midUpdate},
      {"identify, run on another bench", RunIdentifyCommand, true, kExitNothingToDo, underWay},
      {"update, no record", RunUpdateCommand, false, kExitFailed, midUpdate},
      {"update, run on another bench", RunUpdateCommand, true, kExitFailed, underWay},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HarnessSetup setup = BlankUnit();
    CommandHarness run(setup);
    FakeJournal journal;
    if (row.underWayThere) {
      UnfinishedUpdate record = CutRecord(true);
      record.underWay = true;
      journal.records = {record};
    }
    run.u.journal = &journal;
    const CommandOutcome outcome = run.run(row.command);

    const std::string errors = run.stderrText.text();
    EXPECT_EQ(outcome.exitCode, row.exitCode) << errors;
    EXPECT_NE(errors.find(row.says), std::string::npos) << errors;
    EXPECT_EQ(errors.find(row.underWayThere ? midUpdate : underWay), std::string::npos) << errors;
    EXPECT_EQ(errors.find("nothing to do"), std::string::npos) << errors;
    EXPECT_TRUE(run.simulated.unit().snapshot().flashAreas.empty());
    EXPECT_EQ(run.simulated.unit().snapshot().saved.serial, "");
  }
}

TEST(RecordChoices, ALabelThatIsNotTheUnitsStopsBeforeAnythingIsWritten) {
  HarnessSetup setup = BlankUnit();
  setup.unit.serial = kSerial;
  setup.unit.firmwareDate = "180315";
  setup.options.labelSerial = "1111111";
  CommandHarness run(setup);
  const CommandOutcome outcome = run.run(RunUpdateCommand);

  EXPECT_EQ(outcome.exitCode, kExitWrongUse);
  EXPECT_NE(run.stderrText.text().find("The unit's serial number 7654321 is not the label's "
                                       "1111111 (--label-serial)"),
            std::string::npos)
      << run.stderrText.text();
  EXPECT_TRUE(run.simulated.unit().snapshot().flashAreas.empty());
}

}  // namespace
