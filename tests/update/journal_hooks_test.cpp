// The procedures and the journal: what is held before the unit is changed, and what happens
// when it cannot be.
#include "FakeClock.h"
#include "FakeJournal.h"
#include "FakeLibrary.h"
#include "FakePresenter.h"
#include "TestTexts.h"
#include "update/JournalHooks.h"
#include "update/UnitIdentification.h"
#include "update/UnitRecords.h"
#include "update/UnitRelease.h"
#include "update/UpdateSequence.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string kIdn = "Vantrel Electronics, 6210, 7654321, Rev 00.06 Ver 18.03.15";
const std::string kMac = "00-0D-3F-12-34-56";
const std::string kProblem =
    "/home/op/.local/share/vxi11-updater/journal.sqlite: database or "
    "disk is full";

// A front end with a command link (7) to a unit and a journal.
struct JournalBench {
  JournalBench() {
    state.deviceLinkId = 7;
    u.journal = &journal;
    u.imageFolder = UNIT_FILES_FOLDER;
    u.display.rememberServer("192.168.0.254");
    journal.onHold = [this] { commandsAtHold = lib.writtenCommands(); };
  }

  // The unit's answers to "DIAG:IDN?", "CAL:LOCK?", "CAL:DATE?" and "CAL:IDN?", and its MAC.
  void scriptUnit(bool locked, const std::string& userIdn = "Line 3") {
    // Replies are handed out in the order they were scripted, whatever the command was, so this
    // order must follow the order in which identification asks.
    lib.scriptReply(kIdn + "\n");
    lib.scriptReply(locked ? "1\n" : "0\n");
    lib.scriptReply("2024-05-02\n");
    lib.scriptReply(userIdn + "\n");
    lib.script("mac_address", FakeLibrary::Answer{0, kMac, {}});
  }

  std::vector<std::string> written() const { return lib.writtenCommands(); }
  // Counts library calls by operation name, for operations such as "flash_file" that do not show
  // up among the written commands.
  int count(const std::string& op) const {
    return static_cast<int>(std::count_if(lib.calls().begin(), lib.calls().end(),
                                          [&](const auto& call) { return call.op == op; }));
  }

  FakePresenter ui;
  FakeLibrary lib;
  FakeClock clock;
  FakeJournal journal;
  UpdateSession u{ui, lib, clock};
  UnitState& state = u.state;
  std::vector<std::string> commandsAtHold;
};

class JournalHooksTest : public ::testing::Test, protected JournalBench {};

TEST_F(JournalHooksTest, LockedUnitIsHeldWithEveryFactBeforeTheLockIsOpened) {
  scriptUnit(true);
  const IdentificationOutcome out = IdentifyUnit(u);

  ASSERT_EQ(out.result, IdentificationResult::Identified);
  ASSERT_EQ(journal.held.size(), 1u);
  EXPECT_EQ(commandsAtHold,
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:DATE?", "CAL:IDN?"}));
  EXPECT_EQ(written()[4], "CAL:LOCK 0");
  // The date, asked for the journal only, waits a short time of its own.
  EXPECT_EQ(lib.readTimeoutsMs, std::vector<std::int32_t>{1000});
  const UnitFacts& held = journal.held.front();
  EXPECT_EQ(held.macAddress, kMac);
  EXPECT_TRUE(held.hasUserIdentification);
  EXPECT_EQ(held.userIdentification, "Line 3");
  EXPECT_EQ(held.identification, kIdn);
  EXPECT_EQ(held.serialNumber, "7654321");
  EXPECT_TRUE(held.locked);
  EXPECT_EQ(held.calibrationDate, "2024-05-02");
  EXPECT_EQ(held.address, "192.168.0.254");
  // The step that runs while the record is made reaches the journal as well.
  EXPECT_EQ(journal.events.front(), "start identification");
}

TEST_F(JournalHooksTest, UnlockedUnitIsHeldOnlyWhenTheUpdateStarts) {
  scriptUnit(false);
  IdentifyUnit(u);
  EXPECT_TRUE(journal.held.empty());

  ui.answers = {true, false};  // confirmed, no web pages
  UpdateUnit(u);

  ASSERT_EQ(journal.held.size(), 1u);
  EXPECT_EQ(std::count(commandsAtHold.begin(), commandsAtHold.end(), "CAL:LOCK 0"), 0);
  const auto hold = std::find(journal.events.begin(), journal.events.end(), "hold 7654321");
  const auto boot = std::find(journal.events.begin(), journal.events.end(), "start boot sector");
  EXPECT_LT(hold, boot);
  const UnitFacts& held = journal.held.front();
  EXPECT_EQ(held.macAddress, kMac);
  EXPECT_TRUE(held.hasUserIdentification);
  EXPECT_EQ(held.userIdentification, "Line 3");
  EXPECT_EQ(held.firmwareDate, "180315");
  EXPECT_EQ(journal.held.front().calibrationDate, "2024-05-02");
}

TEST_F(JournalHooksTest, JournalThatCannotHoldTheLockedUnitLeavesItLocked) {
  journal.holdProblem = kProblem;
  scriptUnit(true);
  const IdentificationOutcome out = IdentifyUnit(u);

  EXPECT_EQ(out.result, IdentificationResult::NoJournal);
  EXPECT_EQ(written(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:DATE?", "CAL:IDN?"}));
  EXPECT_EQ(out.errorLine, "Update journal not available - the unit was not changed");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.progress, Lines({"The update journal could not be written:", kProblem,
                                "Nothing was changed on the unit.  See the help page \"The "
                                "update journal\"."}));
  EXPECT_FALSE(ui.isEnabled(WindowSurface::Button::LdFlash));
  // Nothing to close again when the unit is let go.
  ReleaseUnit(u);
  const std::vector<std::string> sent = written();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "CAL:LOCK 1"), 0);
}

// "CAL:LOCK 0" whose answer was lost (the link went down as the unit took it) may have opened
// the lock: the facts and the record that holds the lock as found stay, the record ends open
// for the unit's next identification, and the release closes the lock again, dropping the
// record only when the unit answers.
TEST(OpenCalibrationLock, LostAnswerKeepsTheRecordAndTheReleaseClosesTheLockAgain) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> closing;  // the answers to "CAL:LOCK 1" and "*SAV 0"
    bool closed;
  };
  const Case cases[] = {
      {"unit answers again", {0, 0}, true},
      {"unit still away", {15, 15}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JournalBench b;
    b.scriptUnit(true);
    // "DIAG:IDN?", "CAL:LOCK?", "CAL:DATE?" and "CAL:IDN?" go out; "CAL:LOCK 0" times out.
    for (int i = 0; i < 4; ++i) b.lib.script("device_write", 0);
    b.lib.script("device_write", 15);
    const IdentificationOutcome out = IdentifyUnit(b.u);

    EXPECT_EQ(out.result, IdentificationResult::LockMayBeOpen);
    EXPECT_EQ(out.errorLine, "device Write Error 15 CmdStr$= CAL:LOCK 0");
    EXPECT_FALSE(out.identified());
    EXPECT_FALSE(b.ui.isEnabled(WindowSurface::Button::LdFlash));
    EXPECT_EQ(b.ui.progress.rfind("Unable to update unit: the opening of its calibration lock "
                                  "was not answered, so it may be open.",
                                  0),
              0u)
        << b.ui.progress;
    EXPECT_EQ(b.state.stage, UpdateStage::None);
    EXPECT_TRUE(b.state.before.locked);
    EXPECT_EQ(b.state.before.serialNumber, "7654321");
    EXPECT_EQ(b.state.before.macAddress, kMac);
    ASSERT_TRUE(b.journal.record.has_value());
    EXPECT_TRUE(b.journal.record->open);
    EXPECT_EQ(
        b.journal.events,
        (std::vector<std::string>{"start identification", "hold 7654321 locked",
                                  "end identification failed", "close failed in identification"}));

    for (std::int32_t answer : c.closing) b.lib.script("device_write", answer);
    EXPECT_EQ(ReleaseUnit(b.u), c.closed);
    const std::vector<std::string> sent = b.written();
    EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()),
              (std::vector<std::string>{"CAL:LOCK 1", "*SAV 0"}));
    EXPECT_EQ(b.journal.events.back(),
              c.closed ? "released lock as found" : "released lock left open");
    EXPECT_EQ(b.journal.record.has_value(), !c.closed);
  }
}

TEST_F(JournalHooksTest, JournalThatCannotHoldStopsTheUpdateBeforeTheFirstImage) {
  scriptUnit(false);
  IdentifyUnit(u);
  journal.holdProblem = kProblem;
  ui.answers = {true};  // confirmed
  const UpdateOutcome out = UpdateUnit(u);

  EXPECT_EQ(out.result, UpdateResult::Failed);
  EXPECT_FALSE(out.unitChanged);
  EXPECT_EQ(out.errorLine, "Update journal not available - the unit was not changed");
  EXPECT_EQ(count("flash_file"), 0);
  EXPECT_EQ(count("commit_config"), 0);
  EXPECT_NE(ui.progress.find(kProblem), std::string::npos) << ui.progress;
}

TEST_F(JournalHooksTest, TheUpdateEndsInTheJournalAndReleaseTellsHowTheLockIsLeft) {
  scriptUnit(true);
  IdentifyUnit(u);
  ui.answers = {true, false};   // confirmed, no web pages
  lib.script("flash_file", 4);  // the first image is refused
  UpdateUnit(u);
  lib.script("device_write", 0);
  lib.script("device_write", 17);  // "*SAV 0" refused: the lock is not kept
  ReleaseUnit(u);

  const std::vector<std::string> tail(journal.events.end() - 4, journal.events.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"start boot sector", "end boot sector failed",
                                      "close failed in boot sector", "released lock left open"}));
}

// After the first reboot the closing line says that linking again finishes it, and
// linking again identifies the unit anew, so that the window can offer to finish it.
TEST_F(JournalHooksTest, FailedRelinkAfterTheFirstRebootLeavesTheUnitToBeIdentifiedAgain) {
  scriptUnit(true);
  IdentifyUnit(u);
  ui.answers = {true, false};  // confirmed, no web pages
  lib.script("findVXIserver", FakeLibrary::Answer{1, std::string("192.168.0.254") + '\0', {}});
  for (int i = 0; i < 5; ++i) lib.script("create_link", 5);
  const UpdateOutcome out = UpdateUnit(u);

  EXPECT_EQ(out.step, UpdateStep::RebootAndRelink);
  EXPECT_NE(ui.progress.find("Press Select and Create Link to finish the update from the journal."),
            std::string::npos)
      << ui.progress;
  EXPECT_TRUE(EndsWith(ui.progress, "Serial number: 7654321; MAC address: " + kMac +
                                        "; User identification: Line 3; Calibration lock: locked."))
      << ui.progress;
  EXPECT_EQ(journal.events.back(), "close failed in reboot and relink");

  lib.scriptReply("Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31\n");
  lib.scriptReply("0\n");
  EXPECT_NE(IdentifyUnit(u).result, IdentificationResult::AlreadyIdentified);
}

UnfinishedUpdate Record(const std::string& id, const std::string& serial) {
  UnfinishedUpdate record;
  record.id = id;
  record.facts.serialNumber = serial;
  return record;
}

TEST(RecordFitsUnit, OnlyTheRecordsOwnSerialNumberOrTheLabelsOfABlankUnit) {
  struct Case {
    const char* name;
    std::string recordSerial;
    std::string unitSerial;
    std::string labelSerial;
    FirmwareVerdict verdict;
    bool fits;
  };
  const std::vector<Case> cases{
      {"same serial, old firmware", "7654321", "7654321", "", FirmwareVerdict::NeedsUpdate, true},
      {"same serial, new firmware", "7654321", "7654321", "", FirmwareVerdict::Current, true},
      {"blank unit, no label", "7654321", "", "", FirmwareVerdict::Current, false},
      {"blank unit, the label's serial", "7654321", "", "7654321", FirmwareVerdict::Current, true},
      {"blank unit, another label", "7654321", "", "1111111", FirmwareVerdict::Current, false},
      {"blank record, blank unit", "", "", "", FirmwareVerdict::Current, false},
      {"another serial, whatever the label", "7654321", "1111111", "7654321",
       FirmwareVerdict::Current, false},
      {"same serial, newer firmware", "7654321", "7654321", "", FirmwareVerdict::Newer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitFacts unit;
    unit.serialNumber = c.unitSerial;
    unit.verdict = c.verdict;
    UnitState state;
    state.labelSerial = c.labelSerial;
    EXPECT_EQ(RecordFitsUnit(state, Record("r", c.recordSerial), unit), c.fits);
  }
}

TEST_F(JournalHooksTest, IdentificationNamesOnlyTheUnfinishedUpdatesOfThisUnit) {
  journal.records = {Record("mine", "7654321"), Record("other", "1111111"),
                     Record("mine-too", "7654321")};
  scriptUnit(false);
  const IdentificationOutcome out = IdentifyUnit(u);

  // The record of the other serial number, which stands between the two, is left out. Both records
  // of this unit are named, in the journal's order.
  ASSERT_EQ(out.unfinished.size(), 2u);
  EXPECT_EQ(out.unfinished[0].id, "mine");
  EXPECT_EQ(out.unfinished[1].id, "mine-too");
}

// One unit, one update: a unit whose update another bench runs now (one of its serial number,
// or any while its own is blank, as an update leaves it mid-way) is refused with that bench's
// name and start, and nothing is offered; another unit's, or a record no program holds, is not.
TEST(UpdateUnderWayElsewhere, RefusesOnlyTheUnitWhoseUpdateAnotherBenchRuns) {
  const std::string refusal =
      "The unit at 192.168.0.254 is being updated on bench Bench B (since 2026-12-31 23:40): one "
      "unit, one update. Let that update end there; should that program be cut, the update can be "
      "finished here afterwards.";
  struct Case {
    const char* name;
    std::string unitSerial;
    std::string recordSerial;
    bool underWay;
    bool refused;
  };
  const Case cases[] = {
      {"its own serial number", "7654321", "7654321", true, true},
      {"a blank unit", "", "7654321", true, true},
      {"another unit's", "7654321", "1111111", true, false},
      {"a cut update no program holds", "7654321", "7654321", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JournalBench b;
    UnfinishedUpdate record = Record("rec-b", c.recordSerial);
    record.bench = "Bench B";
    record.startedAt = "2026-12-31 23:40";
    record.otherBench = true;
    record.underWay = c.underWay;
    b.journal.records = {record};
    b.lib.scriptReply("Vantrel Electronics, 6210, " + c.unitSerial + ", Rev 00.06 Ver 18.03.15\n");
    b.lib.scriptReply("0\n");
    b.lib.scriptReply("2024-05-02\n");
    b.lib.scriptReply("Line 3\n");
    b.lib.script("mac_address", FakeLibrary::Answer{0, kMac, {}});
    const IdentificationOutcome out = IdentifyUnit(b.u);

    ASSERT_EQ(out.result, IdentificationResult::Identified);
    EXPECT_EQ(out.underWayElsewhere.has_value(), c.refused);
    EXPECT_EQ(b.ui.isEnabled(WindowSurface::Button::LdFlash), !c.refused);
    if (!c.refused) continue;
    EXPECT_EQ(UnderWayElsewhereLine("192.168.0.254", *out.underWayElsewhere), refusal);
    EXPECT_EQ(b.ui.error, refusal);
    EXPECT_EQ(b.ui.progress, refusal);
    EXPECT_TRUE(out.unfinished.empty());
    EXPECT_FALSE(out.labelNeeded);
  }
}

}  // namespace
