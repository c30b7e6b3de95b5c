// Finishing a cut update from the journal's record: the offer, and what goes to the unit.
#include "FakeClock.h"
#include "FakeJournal.h"
#include "FakeLibrary.h"
#include "FakePresenter.h"
#include "TestTexts.h"
#include "update/UnitIdentification.h"
#include "update/UnitRecords.h"
#include "update/UpdateFinishing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string kOldIdn = "Vantrel Electronics, 6210, 7654321, Rev 00.06 Ver 18.03.15";
const std::string kNewIdn = "Vantrel Electronics, 6210, 7654321, Rev 00.07 Ver 18.08.31";
// The new firmware with an empty serial field, while the record still holds 7654321.
const std::string kBlankIdn = "Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31";
const std::string kFactoryCalIdn = "Manufacturer Vantrel Electronics, Model 6210";
const std::string kMac = "00-0D-3F-12-34-56";
// Differs from the MAC address in the record, so a test can tell whether the recorded one was
// written back.
const std::string kFactoryMac = "00-0D-3F-00-00-01";

// The record of an update of a locked unit with a user identification, cut in the first reboot.
UnfinishedUpdate CutRecord(const std::string& id = "rec-1") {
  UnfinishedUpdate record;
  record.id = id;
  record.startedAt = "2026-12-16 14:03";
  record.bench = "bench-4";
  record.otherBench = true;
  record.stepReached = UpdateStep::RebootAndRelink;
  record.facts.address = "192.168.0.254";
  UnitFacts& unit = record.facts;
  unit.identification = kOldIdn;
  unit.serialNumber = "7654321";
  unit.macAddress = kMac;
  unit.hasUserIdentification = true;
  unit.userIdentification = "Line 3";
  unit.locked = true;
  return record;
}

struct CutBench {
  CutBench() {
    state.deviceLinkId = 7;
    u.journal = &journal;
    u.imageFolder = UNIT_FILES_FOLDER;
    u.display.rememberServer("192.168.0.254");
  }

  // Identification of the unit as it answers now.
  IdentificationOutcome identify(const std::string& idn, const std::string& calIdn,
                                 const std::string& mac) {
    lib.scriptReply(idn + "\n");
    lib.scriptReply("0\n");
    lib.scriptReply("2024-05-02\n");
    lib.scriptReply(calIdn + "\n");
    lib.script("mac_address", FakeLibrary::Answer{0, mac, {}});
    const IdentificationOutcome out = IdentifyUnit(u);
    // Drops the calls made while identifying, so that an empty call list later proves that
    // FinishUpdate itself did not touch the unit.
    lib.clearCalls();
    return out;
  }
  // Queues the answers from the write-back to the final check. The argument is the number of
  // server searches to answer: one when finishing starts at the write-back, two when the whole
  // update runs.
  void scriptFromTheWriteBackOn(int searches) {
    lib.scriptReply(kNewIdn + "\n");  // the write-back's identification query
    // Answers the call that writes the MAC address; the answer queued further down serves the read
    // in the final check.
    lib.script("mac_address", 0);
    // The search reports one server, its address closed by a NUL.
    for (int i = 0; i < searches; ++i)
      lib.script("findVXIserver", FakeLibrary::Answer{1, std::string("192.168.0.254") + '\0', {}});
    lib.scriptReply(kNewIdn + "\n");  // the final check
    lib.script("mac_address", FakeLibrary::Answer{0, kMac, {}});
    lib.scriptReply("Line 3\n");
  }
  int count(const std::string& op) const {
    return static_cast<int>(std::count_if(lib.calls().begin(), lib.calls().end(),
                                          [&](const auto& call) { return call.op == op; }));
  }
  // Looks for the exact command anywhere in the list, so it says nothing about the order.
  bool wrote(const std::string& command) const {
    const std::vector<std::string> written = lib.writtenCommands();
    return std::find(written.begin(), written.end(), command) != written.end();
  }

  FakePresenter ui;
  FakeLibrary lib;
  FakeClock clock;
  FakeJournal journal;
  UpdateSession u{ui, lib, clock};
  UnitState& state = u.state;
};

class UpdateFinishingTest : public ::testing::Test, protected CutBench {};

// Identification of the record's own unit (its serial number) that found `records`.
IdentificationOutcome Identified(std::vector<UnfinishedUpdate> records) {
  IdentificationOutcome out;
  out.result = IdentificationResult::Identified;
  out.facts.serialNumber = "7654321";
  out.unfinished = std::move(records);
  return out;
}

TEST_F(UpdateFinishingTest, BlankUnitOnTheNewFirmwareGetsTheRecordsValuesBack) {
  journal.records = {CutRecord()};
  const IdentificationOutcome identified = identify(kBlankIdn, kFactoryCalIdn, kFactoryMac);
  ASSERT_EQ(identified.unfinished.size(), 1u);
  ui.typed = {"7654321"};  // the label's serial number
  ASSERT_EQ(RecordsOfThisUnit(u, identified).size(), 1u);
  scriptFromTheWriteBackOn(1);
  const UpdateOutcome out = FinishUpdate(u, identified, identified.unfinished.front());

  EXPECT_EQ(out.result, UpdateResult::Verified) << ui.error;
  EXPECT_EQ(count("flash_file"), 0);
  for (const char* command : {"DIAG:REV 00.07", "DIAG:SN 7654321", "CAL:IDN Line 3", "CAL:LOCK 1"})
    EXPECT_TRUE(wrote(command)) << command;
  EXPECT_EQ(lib.callTexts({"mac_address"}).front(), "mac_address(1, " + kMac + ")");
  EXPECT_EQ(ui.progress, Lines({"The unit has been reprogrammed and ",
                                "the IDN string has been updated and verified.",
                                "You may now exit this program."}));
  EXPECT_EQ(out.after.serialNumber, "7654321");
  EXPECT_TRUE(out.after.locked);
  EXPECT_EQ(journal.events.back(), "close verified");
  EXPECT_NE(std::find(journal.events.begin(), journal.events.end(), "resume rec-1"),
            journal.events.end());
  EXPECT_NE(std::find(journal.events.begin(), journal.events.end(), "start write-back"),
            journal.events.end());
}

// Cut before the first reboot: the unit runs its old firmware and kept its serial number, but
// the cut left its lock open and it lost nothing else; the whole update runs again and
// restores the lock the record found.
TEST_F(UpdateFinishingTest, UnitOnTheOldFirmwareRunsTheWholeUpdateWithTheRecordsLock) {
  UnfinishedUpdate record = CutRecord();
  record.stepReached = UpdateStep::FactoryCode;
  journal.records = {record};
  const IdentificationOutcome identified = identify(kOldIdn, kFactoryCalIdn, kMac);
  ASSERT_EQ(identified.unfinished.size(), 1u);
  ui.answers = {true, false};  // confirmed, no web pages
  scriptFromTheWriteBackOn(2);
  const UpdateOutcome out = FinishUpdate(u, identified, identified.unfinished.front());

  EXPECT_EQ(out.result, UpdateResult::Verified) << ui.error;
  EXPECT_EQ(count("flash_file"), 3);
  // Blank on the unit, so the record's; the lock as the record found it.
  EXPECT_TRUE(wrote("CAL:IDN Line 3"));
  EXPECT_TRUE(wrote("CAL:LOCK 1"));
  EXPECT_EQ(ui.messages.front().title, "WARNING!");
}

TEST_F(UpdateFinishingTest, RecordOfAnotherUnitIsNeverGiven) {
  // Serial number 1111111 is neither blank nor the record's 7654321. The record is handed straight
  // to FinishUpdate, so the refusal has to come from there and not from the offer.
  const IdentificationOutcome identified = identify(
      "Vantrel Electronics, 6210, 1111111, Rev 00.07 Ver 18.08.31", kFactoryCalIdn, kFactoryMac);
  const UpdateOutcome out = FinishUpdate(u, identified, CutRecord());

  EXPECT_EQ(out.result, UpdateResult::Declined);
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_EQ(std::count(journal.events.begin(), journal.events.end(), "resume rec-1"), 0);
}

TEST_F(UpdateFinishingTest, JournalThatCannotTakeTheRecordOverChangesNothing) {
  journal.records = {CutRecord()};
  journal.resumeProblem = "journal.sqlite: database or disk is full";
  const IdentificationOutcome identified = identify(kBlankIdn, kFactoryCalIdn, kFactoryMac);
  ui.typed = {"7654321"};
  ASSERT_EQ(RecordsOfThisUnit(u, identified).size(), 1u);
  const UpdateOutcome out = FinishUpdate(u, identified, identified.unfinished.front());

  EXPECT_EQ(out.result, UpdateResult::Failed);
  EXPECT_FALSE(out.unitChanged);
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_EQ(ui.error, "Update journal not available - the unit was not changed");
}

TEST_F(UpdateFinishingTest, OneUpdateIsOfferedInAYesNoBoxWithItsValues) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    ui.answers = {yes};
    const std::optional<UnfinishedUpdate> chosen =
        ChooseUpdateToFinish(u, Identified({CutRecord()}));
    EXPECT_EQ(chosen.has_value(), yes);
    const FakePresenter::Message& box = ui.messages.back();
    EXPECT_EQ(box.title, "Unfinished update");
    EXPECT_EQ(box.kind, DecisionKind::FinishUnfinishedUpdate);
    EXPECT_EQ(box.text,
              Lines({"An update of this unit was cut on 2026-12-16 14:03 in step 7 (reboot and "
                     "relink), on bench bench-4 (another bench).",
                     "Serial number: 7654321", "MAC address: " + kMac,
                     "User identification: Line 3", "Calibration lock: locked", "",
                     "Finish this update now?  Yes restores these values; No leaves the update "
                     "unfinished."}));
  }
}

TEST_F(UpdateFinishingTest, SeveralUpdatesAreOfferedInAListToChooseFrom) {
  UnfinishedUpdate other = CutRecord("rec-2");
  other.facts.macAddress = "";
  other.facts.hasUserIdentification = false;
  other.facts.locked = false;
  other.stepReached.reset();
  ui.picks = {1, -1};

  const std::optional<UnfinishedUpdate> chosen =
      ChooseUpdateToFinish(u, Identified({CutRecord(), other}));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->id, "rec-2");
  EXPECT_EQ(ui.choiceLists.back(),
            (std::vector<std::string>{
                "2026-12-16 14:03  bench bench-4  step 7 (reboot and relink)  serial 7654321  "
                "MAC " +
                    kMac + "  user identification Line 3  locked",
                // A record that holds no MAC address shows none it would restore.
                "2026-12-16 14:03  bench bench-4  no step  serial 7654321  user identification "
                "(none)  unlocked"}));
  EXPECT_FALSE(ChooseUpdateToFinish(u, Identified({CutRecord(), other})));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(ChooseUpdateToFinish(u, Identified({})));
  EXPECT_EQ(ui.choiceLists.size(), 2u);
}

}  // namespace
