#include "UpdaterFixture.h"
#include "update/RevisionWriteBack.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const char kNewIdn[] = "Vantrel Electronics, 6210, 123456, Rev 00.07 Ver 18.08.31";

// Records each pause with the number of library calls made before it, so that pauses and
// calls can be read as one sequence.
class TracingClock : public Clock {
 public:
  explicit TracingClock(const FakeLibrary& lib) : lib_(lib) {}
  std::vector<std::pair<std::size_t, double>> pauses;
  void pause(double seconds) override { pauses.emplace_back(lib_.calls().size(), seconds); }
  QString dateText() override { return QStringLiteral("15.12.26"); }

 private:
  const FakeLibrary& lib_;
};

class RevisionWriteBackTest : public UpdaterFixture {
 protected:
  RevisionWriteBackTest() {
    rec.budlink = 4;
    rec.UpdateState = 2;
    rec.SNstring = "123456";
    rec.macaddr = "00-11-22-33-44-55";
    rec.userIDNFlg = 0;
    ui.progress = "UUT relinked - Updating revisions 1";
  }

  // Commands by their text, other library calls as "op(args)", pauses as "pause <s>".
  std::vector<std::string> sequence() const {
    std::vector<std::string> out;
    auto pause = traced.pauses.begin();
    const auto pausesUpTo = [&](std::size_t calls) {
      for (; pause != traced.pauses.end() && pause->first == calls; ++pause)
        out.push_back("pause " + QString::number(pause->second).toStdString());
    };
    for (std::size_t i = 0; i < lib.calls().size(); ++i) {
      pausesUpTo(i);
      const FakeLibrary::Call& call = lib.calls()[i];
      if (call.op == "device_write") {
        out.push_back(call.args[2].substr(0, call.args[2].size() - 1));
      } else if (call.op != "device_read") {
        out.push_back(call.text());
      }
    }
    pausesUpTo(lib.calls().size());
    return out;
  }

  TracingClock traced{lib};
  ProcedureContext tu{rec, ui, lib, traced};
};

TEST_F(RevisionWriteBackTest, LockedUnitWithUserIdentification) {
  rec.Lockstate = 1;
  rec.userIDNFlg = 1;
  rec.userIDN = "Bench 4 interface";
  lib.scriptReply(std::string(kNewIdn) + "\n");
  WrtRev(tu);

  EXPECT_EQ(sequence(), (std::vector<std::string>{
                            "CAL:LOCK 0", "DIAG:REV 00.07", "DIAG:SN 123456",
                            "mac_address(1, 00-11-22-33-44-55)", "*SAV 0", "DIAG:IDN?",
                            "CAL:IDN Bench 4 interface", "*SAV 0", "pause 0.3", "CAL:DATE 15.12.26",
                            "pause 0.3", "CAL:LOCK 1", "*SAV 0", "pause 0.3"}));
  EXPECT_EQ(rec.NewIDN, kNewIdn);
  EXPECT_EQ(ui.serverResponse, "Bench 4 interface");
  EXPECT_EQ(ui.progress,
            "UUT relinked - Updating revisions 1" + rec.NL + "The IDN message has been updated");
  EXPECT_EQ(rec.UpdateState, 3);
  EXPECT_EQ(rec.MsgSentFlg, 1);
}

TEST_F(RevisionWriteBackTest, UnlockedUnitWithoutUserIdentification) {
  rec.Lockstate = 0;
  lib.scriptReply(std::string(kNewIdn) + "\n");
  WrtRev(tu);

  EXPECT_EQ(sequence(),
            (std::vector<std::string>{"DIAG:REV 00.07", "DIAG:SN 123456",
                                      "mac_address(1, 00-11-22-33-44-55)", "*SAV 0", "DIAG:IDN?",
                                      "CAL:DATE 15.12.26", "pause 0.3", "*SAV 0", "pause 0.3"}));
  EXPECT_EQ(ui.serverResponse, kNewIdn);
  EXPECT_EQ(rec.UpdateState, 3);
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

struct WriteFailure {
  const char* name;
  int failingWrite;  // 1-based position among the device writes; 0: the MAC write fails
  const char* errorLine;
  const char* byHand;  // the Progress Window's line naming what to restore
};

void PrintTo(const WriteFailure& failure, std::ostream* out) {
  *out << failure.name;
}

class FailedWriteBackStep : public RevisionWriteBackTest,
                            public ::testing::WithParamInterface<WriteFailure> {};

// Every later step still runs and saves, so that what could be kept is kept; the update does
// not go on, and the failure's line is the one left in the error box.
TEST_P(FailedWriteBackStep, IsReportedWithWhatToRestoreByHand) {
  const WriteFailure& c = GetParam();
  rec.Lockstate = 1;
  rec.userIDNFlg = 1;
  rec.userIDN = "Bench 4 interface";
  lib.scriptReply(std::string(kNewIdn) + "\n");
  if (c.failingWrite == 0) {
    lib.script("mac_address", -1);
  } else {
    for (int i = 1; i < c.failingWrite; ++i) lib.script("device_write", 0);
    lib.script("device_write", -203);
  }
  WrtRev(tu);

  EXPECT_EQ(sequence(), kLockedUnitSteps);
  EXPECT_EQ(ui.error, c.errorLine);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.progress, "UUT relinked - Updating revisions 1" + rec.NL +
                             "The IDN message has been updated" + rec.NL + c.byHand);
  EXPECT_EQ(rec.UpdateState, 2);
  EXPECT_EQ(rec.NewIDN, kNewIdn);
}

INSTANTIATE_TEST_SUITE_P(
    RevisionWriteBack, FailedWriteBackStep,
    ::testing::Values(
        WriteFailure{"Revision", 2, "device Write Error-203 CmdStr$= DIAG:REV 00.07",
                     "Revision not restored - restore by hand: 00.07"},
        WriteFailure{"SerialNumber", 3, "device Write Error-203 CmdStr$= DIAG:SN 123456",
                     "Serial number not restored - restore by hand: 123456"},
        WriteFailure{"MacAddress", 0, "Device MAC address write Error-1",
                     "MAC address not restored - restore by hand: 00-11-22-33-44-55"},
        WriteFailure{"UserIdentification", 6,
                     "device Write Error-203 CmdStr$= CAL:IDN Bench 4 interface",
                     "User identification not restored - restore by hand: Bench 4 interface"},
        WriteFailure{"CalibrationDate", 8, "device Write Error-203 CmdStr$= CAL:DATE 15.12.26",
                     "Calibration date not restored - restore by hand: 15.12.26"},
        WriteFailure{"Lock", 9, "device Write Error-203 CmdStr$= CAL:LOCK 1",
                     "Calibration lock not restored - lock the unit by hand"}),
    [](const ::testing::TestParamInfo<WriteFailure>& info) { return info.param.name; });

TEST_F(RevisionWriteBackTest, SeveralFailuresAreAllListedAndTheFirstStaysShown) {
  rec.userIDNFlg = 1;
  rec.userIDN = "Pr\u00FCfplatz 3";
  lib.scriptReply(std::string(kNewIdn) + "\n");
  lib.script("device_write", 0);
  lib.script("device_write", 5);  // DIAG:SN
  lib.script("mac_address", -1);
  for (int i = 0; i < 2; ++i) lib.script("device_write", 0);
  lib.script("device_write", 5);  // CAL:IDN
  WrtRev(tu);

  EXPECT_EQ(ui.error, "device Write Error 5 CmdStr$= DIAG:SN 123456");
  EXPECT_TRUE(ui.progress.endsWith(
      "Serial number not restored - restore by hand: 123456" + rec.NL +
      "MAC address not restored - restore by hand: 00-11-22-33-44-55" + rec.NL +
      "User identification not restored - restore by hand: Pr\u00FCfplatz 3"))
      << ui.progress.toStdString();
  EXPECT_EQ(rec.UpdateState, 2);
}

TEST_F(RevisionWriteBackTest, FailedIdentificationQueryStillRestoresTheRest) {
  rec.userIDNFlg = 1;
  rec.userIDN = "Bench 4 interface";
  lib.script("device_read", 6);
  WrtRev(tu);

  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:REV 00.07", "DIAG:SN 123456", "*SAV 0", "DIAG:IDN?",
                                      "CAL:IDN Bench 4 interface", "*SAV 0", "CAL:DATE 15.12.26",
                                      "*SAV 0"}));
  EXPECT_EQ(ui.error, "Device Read Error 6 CmdStr$= DIAG:IDN?");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.progress, "UUT relinked - Updating revisions 1");
  EXPECT_EQ(rec.UpdateState, 2);
  EXPECT_EQ(rec.NewIDN, "");
  EXPECT_EQ(ui.serverResponse, "");
  EXPECT_EQ(rec.MsgSentFlg, 1);
}

TEST_F(RevisionWriteBackTest, BlankSerialNumberIsNotWritten) {
  rec.SNstring = "";
  lib.scriptReply(std::string(kNewIdn) + "\n");
  WrtRev(tu);
  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:REV 00.07", "*SAV 0", "DIAG:IDN?", "CAL:DATE 15.12.26",
                                      "*SAV 0"}));
  EXPECT_EQ(rec.UpdateState, 3);
}

TEST_F(RevisionWriteBackTest, FailedSaveDoesNotStopTheWriteBack) {
  lib.scriptReply(std::string(kNewIdn) + "\n");
  for (int i = 0; i < 2; ++i) lib.script("device_write", 0);
  lib.script("device_write", 3);  // the first "*SAV 0"
  WrtRev(tu);
  EXPECT_EQ(rec.UpdateState, 3);
  EXPECT_EQ(lib.writtenCommands().back(), "*SAV 0");
}

}  // namespace
