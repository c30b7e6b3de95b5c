#include "FakeLibrary.h"
#include "FakePresenter.h"
#include "TestTexts.h"
#include "core/SystemConstants.h"
#include "update/RevisionWriteBack.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

namespace {

const char kNewIdn[] = "Vantrel Electronics, 6210, 123456, Rev 00.07 Ver 18.08.31";
// Stands in the Progress Window before the write-back begins. New lines are added below it, so the
// expected texts start with it.
const std::string kRelinked = "UUT relinked - Updating revisions 1";

// Records each pause with the number of library calls made before it, so that pauses and
// calls can be read as one sequence.
class TracingClock : public Clock {
 public:
  // Keeps a reference to the library, which must therefore outlive the clock.
  explicit TracingClock(const FakeLibrary& lib) : lib_(lib) {}
  // First the number of library calls made so far, then the length of the pause in seconds.
  std::vector<std::pair<std::size_t, double>> pauses;
  void pause(double seconds) override { pauses.emplace_back(lib_.calls().size(), seconds); }
  // A constant date, so that the "CAL:DATE" command can be compared as text.
  std::string dateText() override { return "15.12.26"; }

 private:
  const FakeLibrary& lib_;
};

// A stream writes 0.3 as "0.3", where std::to_string would give "0.300000".
std::string SecondsText(double seconds) {
  std::ostringstream text;
  text << seconds;
  return text.str();
}

// A reprogrammed unit relinked on command link 4: serial number and MAC address to write back,
// no user identification, not locked.
class RevisionWriteBackTest : public ::testing::Test {
 protected:
  RevisionWriteBackTest() {
    state.deviceLinkId = 4;
    state.stage = UpdateStage::Flashed;
    state.before.serialNumber = "123456";
    state.before.macAddress = "00-11-22-33-44-55";
    state.before.hasUserIdentification = false;
    u.display.setProgress(kRelinked);
  }

  // Commands by their text, other library calls as "op(args)", pauses as "pause <s>".
  std::vector<std::string> sequence() const {
    std::vector<std::string> out;
    auto pause = clock.pauses.begin();
    // Emits the pauses noted at exactly this call count. The number of calls only grows, so the
    // pauses already lie in order and the iterator need not go back.
    const auto pausesUpTo = [&](std::size_t calls) {
      for (; pause != clock.pauses.end() && pause->first == calls; ++pause)
        out.push_back("pause " + SecondsText(pause->second));
    };
    for (std::size_t i = 0; i < lib.calls().size(); ++i) {
      // A pause noted with 9 had nine calls before it, so it is put out ahead of the call with
      // index 9.
      pausesUpTo(i);
      const FakeLibrary::Call& call = lib.calls()[i];
      if (call.op == "device_write") {
        // The third argument is the command text; its last character, the terminator, is cut off.
        // Reads are left out below, because the query that caused them is already in the list.
        out.push_back(call.args[2].substr(0, call.args[2].size() - 1));
      } else if (call.op != "device_read") {
        out.push_back(call.text());
      }
    }
    // Pauses after the last call carry the full call count, an index the loop does not reach.
    pausesUpTo(lib.calls().size());
    return out;
  }

  FakePresenter ui;
  FakeLibrary lib;
  TracingClock clock{lib};
  UpdateSession u{ui, lib, clock};
  UnitState& state = u.state;
};

TEST_F(RevisionWriteBackTest, LockedUnitWithUserIdentification) {
  state.before.locked = true;
  state.before.hasUserIdentification = true;
  state.before.userIdentification = "Bench 4 interface";
  lib.scriptReply(std::string(kNewIdn) + "\n");
  const WriteBackOutcome out = WriteBackUnitValues(u);

  EXPECT_EQ(sequence(), (std::vector<std::string>{
                            "CAL:LOCK 0", "DIAG:REV 00.07", "DIAG:SN 123456",
                            "mac_address(1, 00-11-22-33-44-55)", "*SAV 0", "DIAG:IDN?",
                            "CAL:IDN Bench 4 interface", "*SAV 0", "pause 0.3", "CAL:DATE 15.12.26",
                            "pause 0.3", "CAL:LOCK 1", "*SAV 0", "pause 0.3"}));
  EXPECT_EQ(state.identificationAfter, kNewIdn);
  EXPECT_EQ(ui.serverResponse, "Bench 4 interface");
  EXPECT_EQ(ui.progress, kRelinked + kLineBreak + "The IDN message has been updated");
  EXPECT_EQ(state.stage, UpdateStage::WrittenBack);
  EXPECT_TRUE(u.traffic.sinceTick);
  EXPECT_TRUE(out.step.succeeded);
  EXPECT_TRUE(out.notRestored.empty());
}

TEST_F(RevisionWriteBackTest, UnlockedUnitWithoutUserIdentification) {
  state.before.locked = false;
  lib.scriptReply(std::string(kNewIdn) + "\n");
  WriteBackUnitValues(u);

  EXPECT_EQ(sequence(),
            (std::vector<std::string>{"DIAG:REV 00.07", "DIAG:SN 123456",
                                      "mac_address(1, 00-11-22-33-44-55)", "*SAV 0", "DIAG:IDN?",
                                      "CAL:DATE 15.12.26", "pause 0.3", "*SAV 0", "pause 0.3"}));
  EXPECT_EQ(ui.serverResponse, kNewIdn);
  EXPECT_EQ(state.stage, UpdateStage::WrittenBack);
}

// The steps of a locked unit with user identification, as the library sees them.
const std::vector<std::string> kLockedUnitSteps{"CAL:LOCK 0",
                                                "DIAG:REV 00.07",
                                                "DIAG:SN 123456",
                                                "mac_address(1, 00-11-22-33-44-55)",
                                                "*SAV 0",
                                                "DIAG:IDN?",
                                                "CAL:IDN Bench 4 interface",
                                                "*SAV 0",
                                                "pause 0.3",
                                                "CAL:DATE 15.12.26",
                                                "pause 0.3",
                                                "CAL:LOCK 1",
                                                "*SAV 0",
                                                "pause 0.3"};

// One refused step of the write-back, with all that the operator and the caller are then told.
struct WriteFailure {
  const char* name;
  // The MAC address goes through a library call of its own, so it has no position among the device
  // writes and needs the 0.
  int failingWrite;  // 1-based position among the device writes; 0: the MAC write fails
  std::int16_t status;
  const char* errorLine;
  const char* byHand;       // the Progress Window's line naming what to restore
  const char* notRestored;  // the value handed back, as "what: value"
};

void PrintTo(const WriteFailure& failure, std::ostream* out) {
  *out << failure.name;
}

// RevisionWriteBackTest already derives from testing::Test. Only the parameter interface is added,
// since TestWithParam would bring in a second Test base.
class FailedWriteBackStep : public RevisionWriteBackTest,
                            public ::testing::WithParamInterface<WriteFailure> {};

// Every later step still runs and saves, so that what could be kept is kept; the update does
// not go on, and the failure's line is the one left in the error box.
TEST_P(FailedWriteBackStep, IsReportedWithWhatToRestoreByHand) {
  const WriteFailure& c = GetParam();
  state.before.locked = true;
  state.before.hasUserIdentification = true;
  state.before.userIdentification = "Bench 4 interface";
  lib.scriptReply(std::string(kNewIdn) + "\n");
  if (c.failingWrite == 0) {
    lib.script("mac_address", -1);
  } else {
    for (int i = 1; i < c.failingWrite; ++i) lib.script("device_write", 0);
    lib.script("device_write", -203);
  }
  const WriteBackOutcome out = WriteBackUnitValues(u);

  EXPECT_EQ(sequence(), kLockedUnitSteps);
  EXPECT_EQ(ui.error, c.errorLine);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.progress,
            kRelinked + kLineBreak + "The IDN message has been updated" + kLineBreak + c.byHand);
  EXPECT_EQ(state.stage, UpdateStage::Flashed);
  EXPECT_EQ(state.identificationAfter, kNewIdn);
  EXPECT_FALSE(out.step.succeeded);
  EXPECT_EQ(out.step.status, c.status);
  EXPECT_EQ(out.step.errorLine, c.errorLine);
  EXPECT_EQ(ValueTexts(out.notRestored), std::vector<std::string>{c.notRestored});
}

INSTANTIATE_TEST_SUITE_P(
    RevisionWriteBack, FailedWriteBackStep,
    ::testing::Values(
        WriteFailure{"Revision", 2, -203, "device Write Error-203 CmdStr$= DIAG:REV 00.07",
                     "Revision not restored - restore by hand: 00.07", "Revision: 00.07"},
        WriteFailure{"SerialNumber", 3, -203, "device Write Error-203 CmdStr$= DIAG:SN 123456",
                     "Serial number not restored - restore by hand: 123456",
                     "Serial number: 123456"},
        WriteFailure{"MacAddress", 0, -1, "Device MAC address write Error-1",
                     "MAC address not restored - restore by hand: 00-11-22-33-44-55",
                     "MAC address: 00-11-22-33-44-55"},
        WriteFailure{"UserIdentification", 6, -203,
                     "device Write Error-203 CmdStr$= CAL:IDN Bench 4 interface",
                     "User identification not restored - restore by hand: Bench 4 interface",
                     "User identification: Bench 4 interface"},
        WriteFailure{"CalibrationDate", 8, -203,
                     "device Write Error-203 CmdStr$= CAL:DATE 15.12.26",
                     "Calibration date not restored - restore by hand: 15.12.26",
                     "Calibration date: 15.12.26"},
        WriteFailure{"Lock", 9, -203, "device Write Error-203 CmdStr$= CAL:LOCK 1",
                     "Calibration lock not restored - lock the unit by hand",
                     "Calibration lock: locked"}),
    [](const ::testing::TestParamInfo<WriteFailure>& info) { return info.param.name; });

TEST_F(RevisionWriteBackTest, SeveralFailuresAreAllListedAndTheFirstStaysShown) {
  const std::string userText =
      "Pr\xFC"
      "fplatz 3";  // Latin-1, as the unit holds it
  state.before.hasUserIdentification = true;
  state.before.userIdentification = userText;
  lib.scriptReply(std::string(kNewIdn) + "\n");
  lib.script("device_write", 0);
  lib.script("device_write", 5);  // DIAG:SN
  lib.script("mac_address", -1);
  for (int i = 0; i < 2; ++i) lib.script("device_write", 0);
  lib.script("device_write", 5);  // CAL:IDN
  const WriteBackOutcome out = WriteBackUnitValues(u);

  EXPECT_EQ(ui.error, "device Write Error 5 CmdStr$= DIAG:SN 123456");
  const std::string listed =
      std::string("Serial number not restored - restore by hand: 123456") + kLineBreak +
      "MAC address not restored - restore by hand: 00-11-22-33-44-55" + kLineBreak +
      "User identification not restored - restore by hand: " + userText;
  EXPECT_TRUE(EndsWith(ui.progress, listed)) << ui.progress;
  EXPECT_EQ(state.stage, UpdateStage::Flashed);
  EXPECT_EQ(out.step.status, 5);
  EXPECT_EQ(out.step.errorLine, "device Write Error 5 CmdStr$= DIAG:SN 123456");
  EXPECT_EQ(ValueTexts(out.notRestored),
            (std::vector<std::string>{"Serial number: 123456", "MAC address: 00-11-22-33-44-55",
                                      "User identification: " + userText}));
}

TEST_F(RevisionWriteBackTest, FailedIdentificationQueryStillRestoresTheRest) {
  state.before.hasUserIdentification = true;
  state.before.userIdentification = "Bench 4 interface";
  lib.script("device_read", 6);
  const WriteBackOutcome out = WriteBackUnitValues(u);

  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:REV 00.07", "DIAG:SN 123456", "*SAV 0", "DIAG:IDN?",
                                      "CAL:IDN Bench 4 interface", "*SAV 0", "CAL:DATE 15.12.26",
                                      "*SAV 0"}));
  EXPECT_EQ(ui.error, "Device Read Error 6 CmdStr$= DIAG:IDN?");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.progress, kRelinked);
  EXPECT_EQ(state.stage, UpdateStage::Flashed);
  EXPECT_EQ(state.identificationAfter, "");
  EXPECT_EQ(ui.serverResponse, "");
  EXPECT_TRUE(u.traffic.sinceTick);
  EXPECT_FALSE(out.step.succeeded);
  EXPECT_EQ(out.step.status, 6);
  EXPECT_TRUE(out.notRestored.empty());
}

TEST_F(RevisionWriteBackTest, BlankSerialNumberIsNotWritten) {
  state.before.serialNumber = "";
  lib.scriptReply(std::string(kNewIdn) + "\n");
  WriteBackUnitValues(u);
  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:REV 00.07", "*SAV 0", "DIAG:IDN?", "CAL:DATE 15.12.26",
                                      "*SAV 0"}));
  EXPECT_EQ(state.stage, UpdateStage::WrittenBack);
}

TEST_F(RevisionWriteBackTest, FailedSaveDoesNotStopTheWriteBack) {
  lib.scriptReply(std::string(kNewIdn) + "\n");
  for (int i = 0; i < 2; ++i) lib.script("device_write", 0);
  lib.script("device_write", 3);  // the first "*SAV 0"
  const WriteBackOutcome out = WriteBackUnitValues(u);
  EXPECT_EQ(state.stage, UpdateStage::WrittenBack);
  EXPECT_EQ(lib.writtenCommands().back(), "*SAV 0");
  EXPECT_TRUE(out.step.succeeded);
}

}  // namespace
