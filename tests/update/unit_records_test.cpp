// Which unfinished records belong to the identified unit, and what may go back to it: the
// values' rules, the label of a blank unit, declining, and a unit that already holds them.
#include "FakeClock.h"
#include "FakeJournal.h"
#include "FakeLibrary.h"
#include "FakePresenter.h"
#include "update/FactRules.h"
#include "update/UnitIdentification.h"
#include "update/UnitRecords.h"
#include "update/UnitRelease.h"
#include "update/UpdateFinishing.h"
#include "update/UpdateSequence.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string kOldIdn = "Vantrel Electronics, 6210, 7654321, Rev 00.06 Ver 18.03.15";
const std::string kNewIdn = "Vantrel Electronics, 6210, 7654321, Rev 00.07 Ver 18.08.31";
const std::string kBlankIdn = "Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31";
const std::string kFactoryCalIdn = "Manufacturer Vantrel Electronics, Model 6210";
const std::string kMac = "00-0D-3F-12-34-56";
const std::string kFactoryMac = "00-0D-3F-00-00-01";

TEST(FactRules, EachValueIsCheckedByTheUnitsOwnRule) {
  struct Case {
    const char* name;
    std::string (*rule)(const std::string&);
    std::string value;
    std::string problem;  // empty: passes
  };
  const std::vector<Case> cases{
      {"serial", SerialNumberProblem, "7654321", ""},
      {"short serial", SerialNumberProblem, "42", ""},
      {"blank serial", SerialNumberProblem, "", "is blank"},
      {"long serial", SerialNumberProblem, "12345678", "is longer than 7 characters"},
      {"serial with a comma", SerialNumberProblem, "12,34",
       "holds a space, comma, semicolon or non-ASCII byte"},
      {"serial with a space", SerialNumberProblem, "12 34",
       "holds a space, comma, semicolon or non-ASCII byte"},
      {"serial with a line feed", SerialNumberProblem, "66\n66", "holds a line feed"},
      {"MAC", MacAddressProblem, "00-0d-3f-12-34-56", ""},
      {"MAC with colons", MacAddressProblem, "00:0D:3F:12:34:56",
       "is not six two-digit hex numbers joined by '-'"},
      {"MAC with a carriage return", MacAddressProblem, "00-0D-3F-12-34\r6",
       "holds a carriage return"},
      {"user identification", UserIdentificationProblem,
       "Pr\xfc"
       "fplatz 3; no",
       "holds a semicolon"},
      {"plain user identification", UserIdentificationProblem, "Who? Bench 4", ""},
      {"user identification with its reply's line end", UserIdentificationProblem, "Bench 4\r", ""},
      {"Latin-1 user identification", UserIdentificationProblem,
       "Pr\xfc"
       "fplatz 3",
       ""},
      {"user identification with a line feed", UserIdentificationProblem, "Line 3\nDIAG:REV 66.66",
       "holds a line feed"},
      {"user identification with an escape", UserIdentificationProblem, "a\x1b]0;x",
       "holds the control byte 0x1B"},
      {"user identification with a C1 byte", UserIdentificationProblem,
       "a\x9b"
       "2J",
       "holds the control byte 0x9B"},
      {"user identification too long", UserIdentificationProblem, std::string(101, 'x'),
       "is longer than 100 characters"},
      {"user identification as the factory text", UserIdentificationProblem, "Manufacturer Vantrel",
       "begins as the unit's factory text"},
      {"date", CalibrationDateProblem, "2024-05-02", ""},
      {"unknown date", CalibrationDateProblem, "", ""},
      {"date with words", CalibrationDateProblem, "yesterday", "is not a date"},
      {"revision", RevisionProblem, "00.07", ""},
      {"revision without a point", RevisionProblem, "0007", "is not digits, a point and digits"},
      {"revision with a command", RevisionProblem, "66.66\nX", "is not digits, a point and digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rule(c.value), c.problem);
  }
}

// The record of an update of a locked unit with a user identification, cut in the first reboot.
UnfinishedUpdate CutRecord(const std::string& id = "rec-1", const std::string& serial = "7654321") {
  UnfinishedUpdate record;
  record.id = id;
  record.startedAt = "2026-12-16 14:03";
  record.bench = "bench-4";
  record.stepReached = UpdateStep::RebootAndRelink;
  UnitFacts& unit = record.facts;
  unit.identification = kOldIdn;
  unit.serialNumber = serial;
  unit.macAddress = kMac;
  unit.hasUserIdentification = true;
  unit.userIdentification = "Line 3";
  unit.locked = true;
  unit.calibrationDate = "2024-05-02";
  return record;
}

struct RecordBench {
  RecordBench() {
    u.state.deviceLinkId = 7;
    u.journal = &journal;
    u.imageFolder = UNIT_FILES_FOLDER;
    u.display.rememberServer("192.168.0.254");
  }

  // Identification of the unit as it answers now; the calls are forgotten after it.
  IdentificationOutcome identify(const std::string& idn, const std::string& calIdn,
                                 const std::string& mac, const std::string& lock = "0") {
    lib.scriptReply(idn + "\n");
    lib.scriptReply(lock + "\n");
    lib.scriptReply("2024-05-02\n");
    lib.scriptReply(calIdn + "\n");
    lib.script("mac_address", FakeLibrary::Answer{0, mac, {}});
    const IdentificationOutcome out = IdentifyUnit(u);
    lib.clearCalls();
    return out;
  }
  IdentificationOutcome identifyBlankUnit() {
    return identify(kBlankIdn, kFactoryCalIdn, kFactoryMac);
  }
  int count(const std::string& op) const {
    return static_cast<int>(std::count_if(lib.calls().begin(), lib.calls().end(),
                                          [&](const auto& call) { return call.op == op; }));
  }
  bool wrote(const std::string& command) const {
    const std::vector<std::string> written = lib.writtenCommands();
    return std::find(written.begin(), written.end(), command) != written.end();
  }
  bool journalSaw(const std::string& event) const {
    return std::find(journal.events.begin(), journal.events.end(), event) != journal.events.end();
  }

  FakePresenter ui;
  FakeLibrary lib;
  FakeClock clock;
  FakeJournal journal;
  UpdateSession u{ui, lib, clock};
};

class UnitRecordsTest : public ::testing::Test, protected RecordBench {};

TEST_F(UnitRecordsTest, BlankUnitFitsARecordOnlyThroughTheSerialNumberOnItsLabel) {
  struct Case {
    const char* name;
    std::optional<std::string> typed;
    bool finished;
  };
  for (const Case& c : {Case{"no label given", std::nullopt, false},
                        Case{"another unit's label", std::string("1111111"), false},
                        Case{"a label that is no serial number", std::string("76,4321"), false},
                        Case{"its own label", std::string(" 7654321 "), true}}) {
    SCOPED_TRACE(c.name);
    RecordBench b;
    b.journal.records = {CutRecord()};
    const IdentificationOutcome identified = b.identifyBlankUnit();
    ASSERT_EQ(identified.unfinished.size(), 1u);
    EXPECT_TRUE(identified.labelNeeded);
    b.ui.typed = {c.typed};
    const std::vector<UnfinishedUpdate> own = RecordsOfThisUnit(b.u, identified);
    ASSERT_EQ(b.ui.questions.size(), 1u);
    EXPECT_EQ(b.ui.questions.front().kind, QuestionKind::LabelSerialNumber);
    EXPECT_EQ(own.size(), c.finished ? 1u : 0u);
    // The record given by hand is refused all the same unless the label was its serial.
    const UpdateOutcome out = FinishUpdate(b.u, identified, CutRecord());
    EXPECT_EQ(b.wrote("DIAG:SN 7654321"), c.finished);
    if (!c.finished) {
      EXPECT_EQ(out.result, UpdateResult::Declined);
      EXPECT_TRUE(b.lib.calls().empty());
    }
  }
}

TEST_F(UnitRecordsTest, TwoRecordsOfOneSerialNumberAreToldApartByTheLabelsMacAddress) {
  UnfinishedUpdate other = CutRecord("rec-2");
  other.facts.macAddress = "00-0D-3F-AA-BB-CC";
  journal.records = {CutRecord(), other};
  const IdentificationOutcome identified = identifyBlankUnit();
  ui.typed = {std::string("7654321"), std::string("00-0d-3f-aa-bb-cc")};
  const std::vector<UnfinishedUpdate> own = RecordsOfThisUnit(u, identified);

  ASSERT_EQ(ui.questions.size(), 2u);
  EXPECT_EQ(ui.questions.back().kind, QuestionKind::LabelMacAddress);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own.front().id, "rec-2");
}

TEST_F(UnitRecordsTest, RecordWithAValueThatMayNotGoToAUnitIsShownNeverWritten) {
  UnfinishedUpdate forged = CutRecord("forged");
  forged.facts.userIdentification = "Line 3\nDIAG:REV 66.66";
  journal.records = {forged};
  const IdentificationOutcome identified = identify(kNewIdn, kFactoryCalIdn, kFactoryMac);

  EXPECT_TRUE(identified.unfinished.empty());
  ASSERT_EQ(identified.unusableRecords.size(), 1u);
  EXPECT_EQ(identified.unusableRecords.front(),
            "The unfinished update forged from bench bench-4 (2026-12-16 14:03) is not offered: "
            "its user identification holds a line feed.");
  EXPECT_NE(ui.progress.find(identified.unusableRecords.front()), std::string::npos);
  const UpdateOutcome out = FinishUpdate(u, identified, forged);
  EXPECT_EQ(out.result, UpdateResult::Declined);
  EXPECT_EQ(out.errorLine,
            "The unfinished update forged is not finished: its user identification holds a line "
            "feed; the unit was not changed.");
  EXPECT_TRUE(lib.calls().empty());
}

// The unit lost its values in the first reboot and the operator said no: Exit closes the lock
// the record found, and programming the same firmware again is refused rather than writing the
// unit's blank values over the record's.
TEST_F(UnitRecordsTest, DecliningLeavesNothingWorse) {
  journal.records = {CutRecord()};
  const IdentificationOutcome identified = identifyBlankUnit();
  ui.typed = {std::string("7654321")};
  ui.answers = {false};  // no, not now
  EXPECT_FALSE(ChooseUpdateToFinish(u, identified));

  ui.answers = {true, true};  // same firmware: yes; confirmed
  const UpdateOutcome out = UpdateUnit(u);
  EXPECT_EQ(out.result, UpdateResult::Declined);
  EXPECT_EQ(out.errorLine,
            "The unfinished update rec-1 of this unit holds values the unit has lost (serial "
            "number, MAC address, user identification): link again and finish it, or close it "
            "(history --close); the unit was not changed.");
  EXPECT_EQ(count("flash_file"), 0);
  EXPECT_TRUE(lib.writtenCommands().empty());

  ReleaseUnit(u);
  EXPECT_EQ(lib.writtenCommands(), (std::vector<std::string>{"CAL:LOCK 1", "*SAV 0"}));
}

TEST_F(UnitRecordsTest, BlankUnitWithoutItsLabelIsNotProgrammedOverRecordsThatMayBeItsOwn) {
  journal.records = {CutRecord()};
  const IdentificationOutcome identified = identifyBlankUnit();
  EXPECT_FALSE(ChooseUpdateToFinish(u, identified));  // no label given
  const UpdateOutcome out = UpdateUnit(u);

  EXPECT_EQ(out.result, UpdateResult::Declined);
  EXPECT_NE(out.errorLine.find("serial number field is blank"), std::string::npos);
  EXPECT_EQ(count("flash_file"), 0);
  // Whose lock it was is not known: Exit leaves the unit's lock as found.
  ReleaseUnit(u);
  EXPECT_TRUE(lib.writtenCommands().empty());
}

TEST_F(UnitRecordsTest, CurrentUnitThatHoldsTheSavedValuesIsOnlyChecked) {
  UnfinishedUpdate record = CutRecord();
  record.stepReached = UpdateStep::SecondRebootAndRelink;  // the second save had ended
  journal.records = {record};
  const IdentificationOutcome identified = identify(kNewIdn, "Line 3", kMac, "1");
  ASSERT_EQ(identified.unfinished.size(), 1u);
  lib.scriptReply(kNewIdn + "\n");
  lib.script("mac_address", FakeLibrary::Answer{0, kMac, {}});
  lib.scriptReply("Line 3\n");
  const UpdateOutcome out = FinishUpdate(u, identified, identified.unfinished.front());

  EXPECT_EQ(out.result, UpdateResult::Verified) << ui.error;
  EXPECT_TRUE(out.alreadyDone);
  EXPECT_EQ(lib.writtenCommands(), (std::vector<std::string>{"DIAG:IDN?", "CAL:IDN?"}));
  EXPECT_EQ(lib.callTexts({"mac_address"}).size(), 1u);
  EXPECT_TRUE(journalSaw("resume rec-1"));
  EXPECT_EQ(journal.events.back(), "close verified");
}

// A record cut before it held every fact (as older versions left them), met again on the unit
// that still holds its values, is completed from it; one on a unit that lost them is not.
TEST_F(UnitRecordsTest, RecordMetAgainOnAUnitThatStillHoldsItsValuesIsCompletedFromIt) {
  UnfinishedUpdate early = CutRecord();
  early.stepReached = UpdateStep::Identification;
  early.facts.macAddress.clear();
  early.facts.hasUserIdentification = false;
  early.facts.userIdentification.clear();
  journal.records = {early};
  const IdentificationOutcome identified = identify(kOldIdn, "Line 3", kMac, "1");

  ASSERT_EQ(journal.completed.size(), 1u);
  EXPECT_EQ(journal.completed.front().macAddress, kMac);
  EXPECT_EQ(journal.completed.front().userIdentification, "Line 3");
  EXPECT_TRUE(journal.completed.front().locked);
  ASSERT_EQ(identified.unfinished.size(), 1u);
  const std::vector<std::string> offered = UnfinishedUpdateLines(identified.unfinished.front());
  EXPECT_NE(std::find(offered.begin(), offered.end(), "MAC address: " + kMac), offered.end());

  RecordBench blank;
  UnfinishedUpdate cut = early;
  cut.stepReached = UpdateStep::RebootAndRelink;
  blank.journal.records = {cut};
  blank.identifyBlankUnit();
  EXPECT_TRUE(blank.journal.completed.empty());
}

TEST(PathToFinish, FollowsWhatTheCutLeftOnTheUnit) {
  UnitFacts current;
  current.verdict = FirmwareVerdict::Current;
  current.serialNumber = "7654321";
  current.macAddress = kMac;
  current.hasUserIdentification = true;
  current.userIdentification = "Line 3";
  current.locked = true;
  UnitFacts blank = current;
  blank.serialNumber.clear();
  blank.macAddress = kFactoryMac;
  blank.hasUserIdentification = false;
  UnitFacts old = current;
  old.verdict = FirmwareVerdict::NeedsUpdate;
  struct Case {
    const char* name;
    std::optional<UpdateStep> step;
    UnitFacts unit;
    FinishingPath path;
    std::string identificationBefore = kNewIdn;  // the record's unit ran this firmware already
  };
  const std::vector<Case> cases{
      {"old firmware", UpdateStep::FactoryCode, old, FinishingPath::WholeUpdate},
      {"same firmware, an image half written", UpdateStep::FactoryCode, current,
       FinishingPath::WholeUpdate},
      {"new firmware, later steps lost by the journal", UpdateStep::FactoryCode, current,
       FinishingPath::WriteBack, kOldIdn},
      {"cut before its first step", std::nullopt, current, FinishingPath::WholeUpdate},
      {"blank after the first reboot", UpdateStep::RebootAndRelink, blank,
       FinishingPath::WriteBack},
      {"written back, not saved", UpdateStep::SecondSave, current, FinishingPath::WriteBack},
      {"saved and holding every value", UpdateStep::SecondRebootAndRelink, current,
       FinishingPath::Verification},
      {"cut in the final check", UpdateStep::Verification, current, FinishingPath::Verification},
      {"saved, but a value differs", UpdateStep::Verification, blank, FinishingPath::WriteBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnfinishedUpdate record = CutRecord();
    record.stepReached = c.step;
    record.facts.identification = c.identificationBefore;
    EXPECT_EQ(PathToFinish(record, c.unit), c.path);
  }
}

// Identification's record holds every fact before the lock is opened; a unit that refuses the
// calibration date's query gives an unknown date and nothing else: no error line, no beep.
TEST_F(UnitRecordsTest, RefusedCalibrationDateIsUnknownAndSilent) {
  lib.scriptReply(kOldIdn + "\n");
  lib.scriptReply("1\n");
  lib.scriptReply("Line 3\n");
  lib.script("mac_address", FakeLibrary::Answer{0, kMac, {}});
  for (int i = 0; i < 2; ++i) lib.script("device_write", 0);
  lib.script("device_write", 17);  // "CAL:DATE?" refused
  const IdentificationOutcome out = IdentifyUnit(u);

  EXPECT_EQ(out.result, IdentificationResult::Identified);
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_FALSE(ui.errorShown);
  EXPECT_EQ(ui.error, "");
  ASSERT_EQ(journal.held.size(), 1u);
  EXPECT_EQ(journal.held.front().calibrationDate, "");
  EXPECT_EQ(journal.held.front().userIdentification, "Line 3");
  EXPECT_EQ(journal.held.front().macAddress, kMac);
}

TEST_F(UnitRecordsTest, UnitsOwnValueThatMayNotBeWrittenBackStopsTheUpdateBeforeAnyChange) {
  identify(kOldIdn, "Line\r3", kMac);
  ui.answers = {true, false};
  const UpdateOutcome out = UpdateUnit(u);

  EXPECT_EQ(out.result, UpdateResult::Declined);
  EXPECT_EQ(out.errorLine,
            "The update would write back a value the unit must not get: its user identification "
            "holds a carriage return; the unit was not changed.");
  EXPECT_EQ(count("flash_file"), 0);
}

}  // namespace
