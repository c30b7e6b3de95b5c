#include "FakeClock.h"
#include "FakeLibrary.h"
#include "FakePresenter.h"
#include "RecordingObserver.h"
#include "TestTexts.h"
#include "core/SystemConstants.h"
#include "update/UnitIdentification.h"
#include "update/UnitRelease.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>

namespace {

// The serial number is the third comma-separated field, here with a leading space that the parsed
// "123456" no longer has. The date at the end, 18.08.31, is read as 180831, which equals the new
// revision date.
const std::string kWorkedExample = "Vantrel Electronics, 6210, 123456,Rev 00.07 Ver 18.08.31";
// A CAL:IDN? reply like this one counts as the factory's text, so the unit is taken to have no
// user identification.
const std::string kFactoryCalIdn = "Manufacturer Vantrel";
const std::string kMac = "00-11-22-33-44-55";

// A freshly loaded front end with a command link (7) to a unit.
struct Bench {
  Bench() {
    state.deviceLinkId = 7;
    u.observer = &steps;
  }

  // The unit's answers to "DIAG:IDN?", "CAL:LOCK?" and "CAL:IDN?", and its MAC address.
  void scriptUnit(const std::string& idn, const std::string& lock = "0",
                  const std::string& calIdn = kFactoryCalIdn) {
    // The line end belongs to the reply as the unit sends it; the tests expect the stored texts
    // without it.
    lib.scriptReply(idn + "\n");
    lib.scriptReply(lock + "\n");
    lib.scriptReply(calIdn + "\n");
    lib.script("mac_address", FakeLibrary::Answer{0, kMac, {}});
  }

  FakePresenter ui;
  FakeLibrary lib;
  FakeClock clock;
  RecordingObserver steps;
  UpdateSession u{ui, lib, clock};
  UnitState& state = u.state;
};

// Gives the tests direct use of the Bench members. The table tests build a Bench for each row
// instead, so that no queued answer, record value or screen text reaches the next row.
class IdentifyUnitTest : public ::testing::Test, protected Bench {};

TEST_F(IdentifyUnitTest, WorkedExampleIdentifiesTheUnitAndEnablesProgramming) {
  scriptUnit(kWorkedExample);
  const IdentificationOutcome out = IdentifyUnit(u);

  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:IDN?"}));
  EXPECT_EQ(lib.callTexts({"mac_address"}),
            std::vector<std::string>{"mac_address(0, " + std::string(17, ' ') + ")"});
  EXPECT_EQ(state.before.identification, kWorkedExample);
  EXPECT_EQ(state.stage, UpdateStage::Identified);
  EXPECT_FALSE(state.before.locked);
  EXPECT_FALSE(state.before.hasUserIdentification);
  EXPECT_EQ(state.before.serialNumber, "123456");
  EXPECT_EQ(state.before.macAddress, kMac);
  EXPECT_EQ(ui.serverResponse, kWorkedExample + kLineBreak + "Mac Address = " + kMac);
  EXPECT_EQ(
      ui.progress,
      Lines({"Current firmware dated  180831 is the same as the new revision date.",
             "The current firmware does not need updating.", "Press Exit to end this program."}));
  EXPECT_TRUE(ui.isEnabled(WindowSurface::Button::LdFlash));
  EXPECT_EQ(ui.beeps, 0);

  EXPECT_EQ(out.result, IdentificationResult::Identified);
  EXPECT_EQ(out.facts.verdict, FirmwareVerdict::Current);
  EXPECT_EQ(out.facts.identification, kWorkedExample);
  EXPECT_EQ(out.facts.serialNumber, "123456");
  EXPECT_EQ(out.facts.macAddress, kMac);
  EXPECT_FALSE(out.facts.hasUserIdentification);
  EXPECT_FALSE(out.facts.locked);
  EXPECT_EQ(out.facts.firmwareDate, "180831");
  EXPECT_EQ(steps.events, (std::vector<std::string>{"start identification", "end identification"}));
}

TEST(IdentifyUnit, VerdictFollowsTheFirmwareDate) {
  struct Case {
    const char* idn;
    FirmwareVerdict verdict;
    std::string progress;
  };
  const Case cases[] = {
      {"Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15", FirmwareVerdict::NeedsUpdate,
       Lines({"Current firmware dated  180315 needs updating.",
              "New firmware revision date is 180831.",
              "Please verify that this is the correct unit to be updated.",
              "Next press the Program Flash Button to update this unit."})},
      {"Vantrel Electronics, 6210, 1234567, Rev 00.07", FirmwareVerdict::NeedsUpdate,
       Lines({"Current firmware dated  0 needs updating.", "New firmware revision date is 180831.",
              "Please verify that this is the correct unit to be updated.",
              "Next press the Program Flash Button to update this unit."})},
      {"Vantrel Electronics, 6210, 1234567, Rev 00.08 Ver 19.01.02", FirmwareVerdict::Newer,
       Lines({"Current firmware is newer than this revision date.",
              "Press Exit to end this program."})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idn);
    Bench b;
    b.scriptUnit(c.idn);
    const IdentificationOutcome out = IdentifyUnit(b.u);
    EXPECT_EQ(b.ui.progress, c.progress);
    EXPECT_TRUE(b.ui.isEnabled(WindowSurface::Button::LdFlash));
    EXPECT_EQ(out.result, IdentificationResult::Identified);
    EXPECT_EQ(out.facts.verdict, c.verdict);
  }
}

TEST(IdentifyUnit, GateLeavesAKnownUnitOrARunningUpdateAlone) {
  struct Case {
    const char* name;
    std::string idn;
    std::string identificationBefore;
    UpdateStage stage;
    IdentificationResult result;
  };
  const Case cases[] = {
      {"same unit again", kWorkedExample, kWorkedExample, UpdateStage::None,
       IdentificationResult::AlreadyIdentified},
      {"update under way", kWorkedExample, "", UpdateStage::Flashed,
       IdentificationResult::AlreadyIdentified},
      {"other vendor", "Other Instruments, 6210, 1234567, Rev 00.07 Ver 18.08.31", "",
       UpdateStage::None, IdentificationResult::NotAVantrelUnit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.state.before.identification = c.identificationBefore;
    b.state.stage = c.stage;
    b.u.display.setProgress("Link created to inst0");
    b.scriptUnit(c.idn);
    const IdentificationOutcome out = IdentifyUnit(b.u);
    EXPECT_EQ(b.lib.writtenCommands(), std::vector<std::string>{"DIAG:IDN?"});
    EXPECT_EQ(b.state.stage, c.stage);
    EXPECT_EQ(b.ui.progress, "Link created to inst0");
    EXPECT_EQ(b.ui.beeps, 0);
    EXPECT_EQ(out.result, c.result);
  }
}

TEST_F(IdentifyUnitTest, NameNotAtTheStartIsNotOurProduct) {
  u.display.setProgress("Link created to inst0");
  scriptUnit(" Vantrel Electronics, 6210, 1234567, Rev 00.07 Ver 18.08.31");
  IdentifyUnit(u);

  EXPECT_EQ(lib.writtenCommands(), std::vector<std::string>{"DIAG:IDN?"});
  EXPECT_EQ(ui.progress,
            Lines({"Link created to inst0", "ALERT-Unit is not an Vantrel product",
                   "IDN = Vantrel Electronics, 6210, 1234567, Rev 00.07 Ver 18.08.31"}));
  EXPECT_EQ(state.stage, UpdateStage::None);  // a new link identifies again
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_FALSE(ui.isEnabled(WindowSurface::Button::LdFlash));
}

TEST_F(IdentifyUnitTest, LockedUnitIsUnlockedAndUserIdentificationKept) {
  scriptUnit(kWorkedExample, "1", "Bench 4 interface");
  const IdentificationOutcome out = IdentifyUnit(u);

  // Every fact is read before the lock is opened, the first command that changes the unit.
  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:IDN?", "CAL:LOCK 0"}));
  EXPECT_TRUE(state.before.locked);
  EXPECT_TRUE(state.before.hasUserIdentification);
  EXPECT_EQ(state.before.userIdentification, "Bench 4 interface");
  EXPECT_EQ(ui.serverResponse,
            "Bench 4 interface" + std::string(kLineBreak) + "Mac Address = " + kMac);
  EXPECT_TRUE(out.facts.locked);
  EXPECT_TRUE(out.facts.hasUserIdentification);
  EXPECT_EQ(out.facts.userIdentification, "Bench 4 interface");
}

TEST_F(IdentifyUnitTest, WrongModelStopsWithTwoBeepsAndLeavesTheLockClosed) {
  scriptUnit("Vantrel Electronics, 6110, 1234567, Rev 00.07 Ver 18.08.31", "1");
  IdentifyUnit(u);

  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:IDN?"}));
  EXPECT_TRUE(lib.callTexts({"mac_address"}).empty());
  EXPECT_EQ(ui.progress, Lines({"Alert!  Linked server is not an 6210",
                                "Relink to another server or Exit this program."}));
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_FALSE(ui.isEnabled(WindowSurface::Button::LdFlash));
}

TEST_F(IdentifyUnitTest, MacReadFailureKeepsProgrammingDisabled) {
  lib.scriptReply(kWorkedExample + "\n");
  lib.scriptReply("0\n");
  lib.scriptReply(kFactoryCalIdn + "\n");
  lib.script("mac_address", -4);
  IdentifyUnit(u);

  EXPECT_EQ(ui.error, "Device MAC address read Error-4");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.progress, "Unable to update unit without a MAC Address");
  EXPECT_EQ(state.before.serialNumber, "");
  EXPECT_FALSE(ui.isEnabled(WindowSurface::Button::LdFlash));
  EXPECT_EQ(state.stage, UpdateStage::None);
  EXPECT_EQ(state.before.identification, "");
}

// A unit without a service program (a real 6210 to our own library) is told to need the
// maker's library; the outcome says so, and another MAC failure does not.
TEST_F(IdentifyUnitTest, MacReadWithoutServiceProgramNamesTheMakersLibrary) {
  lib.scriptReply(kWorkedExample + "\n");
  lib.scriptReply("0\n");
  lib.scriptReply(kFactoryCalIdn + "\n");
  lib.script("mac_address", -28);
  const IdentificationOutcome outcome = IdentifyUnit(u);

  EXPECT_EQ(ui.error, "Device MAC address read Error-28");
  EXPECT_EQ(ui.progress, Lines({"Unable to update unit without a MAC Address",
                                "This unit offers no service program: it needs the maker's "
                                "interface library (--interface-library FILE)"}));
  EXPECT_TRUE(NeedsMakersLibrary(outcome));
  EXPECT_FALSE(ui.isEnabled(WindowSurface::Button::LdFlash));

  IdentificationOutcome otherFailure = outcome;
  otherFailure.status = -4;
  EXPECT_FALSE(NeedsMakersLibrary(otherFailure));
}

// The failed reply (the blank buffer, or the lock reply before it) must never become the user
// identification that the update writes back.
TEST_F(IdentifyUnitTest, FailedUserIdentificationReadKeepsProgrammingDisabled) {
  lib.scriptReply(kWorkedExample + "\n");
  lib.scriptReply("1\n");
  lib.script("device_read", -1);
  IdentifyUnit(u);

  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:IDN?"}));
  EXPECT_TRUE(lib.callTexts({"mac_address"}).empty());
  EXPECT_EQ(ui.error, "Device Read Error-1 CmdStr$= CAL:IDN?");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(ui.progress, "Unable to update unit without its user identification");
  EXPECT_FALSE(state.before.hasUserIdentification);
  EXPECT_EQ(state.before.userIdentification, "");
  EXPECT_FALSE(ui.isEnabled(WindowSurface::Button::LdFlash));
}

TEST(IdentifyUnit, SerialFieldMustBePresentButMayBeBlank) {
  struct Case {
    const char* idn;
    bool enabled;
    const char* serial;
  };
  for (const Case c : {Case{"Vantrel Electronics, 6210, 1234567", false, ""},
                       Case{"Vantrel Electronics, 6210", false, ""},
                       Case{"Vantrel Electronics, 6210, ,Rev 00.07 Ver 18.08.31", true, ""},
                       Case{"Vantrel Electronics, 6210, 42,Rev 00.07 Ver 18.08.31", true, "42"}}) {
    SCOPED_TRACE(c.idn);
    Bench b;
    b.scriptUnit(c.idn);
    IdentifyUnit(b.u);
    EXPECT_EQ(b.ui.isEnabled(WindowSurface::Button::LdFlash), c.enabled);
    EXPECT_EQ(b.state.before.serialNumber, c.serial);
    if (c.enabled) continue;
    EXPECT_EQ(b.ui.error, "No serial number field in the IDN string");
    EXPECT_TRUE(b.ui.errorShown);
    EXPECT_EQ(b.ui.progress, Lines({"Unable to update unit without a serial number",
                                    std::string("IDN =") + c.idn}));
    EXPECT_EQ(b.state.stage, UpdateStage::None);
  }
}

// The lock's state must be known before anything may be written: a unit that went into the
// update locked would refuse the write-back after the flash.
TEST(IdentifyUnit, UnknownLockStateEndsIdentification) {
  struct Case {
    const char* name;
    std::function<void(FakeLibrary&)> script;
    std::vector<std::string> commands;
    std::string error;
    std::string progress;
  };
  const Case cases[] = {
      {"lock query not sent",
       [](FakeLibrary& lib) {
         lib.scriptReply(kWorkedExample + "\n");
         lib.script("device_write", 0);
         lib.script("device_write", 17);
       },
       {"DIAG:IDN?", "CAL:LOCK?"},
       "device Write Error 17 CmdStr$= CAL:LOCK?",
       "Unable to update unit without its calibration lock state"},
      {"lock query unanswered",
       [](FakeLibrary& lib) {
         lib.scriptReply(kWorkedExample + "\n");
         lib.script("device_read", 15);
       },
       {"DIAG:IDN?", "CAL:LOCK?"},
       "Device Read Error 15 CmdStr$= CAL:LOCK?",
       "Unable to update unit without its calibration lock state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    c.script(b.lib);
    const IdentificationOutcome out = IdentifyUnit(b.u);

    EXPECT_EQ(b.lib.writtenCommands(), c.commands);
    EXPECT_TRUE(b.lib.callTexts({"mac_address"}).empty());
    EXPECT_EQ(b.ui.error, c.error);
    EXPECT_TRUE(b.ui.errorShown);
    EXPECT_EQ(b.ui.progress, c.progress);
    EXPECT_FALSE(b.ui.isEnabled(WindowSurface::Button::LdFlash));
    EXPECT_EQ(b.state.stage, UpdateStage::None);
    EXPECT_EQ(out.result, IdentificationResult::NoLockState);
    EXPECT_EQ(out.errorLine, c.error);
    EXPECT_FALSE(out.identified());
    EXPECT_EQ(b.steps.events.back(),
              "end identification failed " + std::to_string(out.status) + ": " + c.error);
  }
}

// A failed identification never opened the lock, so the next identification finds the unit
// locked as before and the update still restores the lock.
TEST_F(IdentifyUnitTest, NewLinkAfterAFailedIdentificationIdentifiesAgain) {
  lib.scriptReply(kWorkedExample + "\n");
  lib.scriptReply("1\n");
  lib.scriptReply(kFactoryCalIdn + "\n");
  lib.script("mac_address", -4);
  IdentifyUnit(u);
  ASSERT_FALSE(ui.isEnabled(WindowSurface::Button::LdFlash));
  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:IDN?"}));
  EXPECT_EQ(ui.error, "Device MAC address read Error-4");

  lib.clearCalls();
  scriptUnit(kWorkedExample, "1");
  const IdentificationOutcome out = IdentifyUnit(u);

  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:IDN?", "CAL:LOCK 0"}));
  EXPECT_TRUE(ui.isEnabled(WindowSurface::Button::LdFlash));
  EXPECT_EQ(state.stage, UpdateStage::Identified);
  EXPECT_TRUE(state.before.locked);
  EXPECT_EQ(state.before.identification, kWorkedExample);
  EXPECT_EQ(out.result, IdentificationResult::Identified);
}

TEST_F(IdentifyUnitTest, FailedIdentificationQueryEndsAtOnce) {
  lib.script("device_write", 5);
  IdentifyUnit(u);
  EXPECT_EQ(lib.writtenCommands(), std::vector<std::string>{"DIAG:IDN?"});
  EXPECT_EQ(state.stage, UpdateStage::None);
  EXPECT_EQ(state.before.identification, "");
}

TEST_F(IdentifyUnitTest, LinkAndIdentifyIdentifiesOnlyAfterTheDeviceLink) {
  lib.script("create_link", 0);
  lib.script("create_link", 3);  // the device link fails
  LinkAndIdentify(u, kFactoryDefaultAddress);
  EXPECT_TRUE(lib.writtenCommands().empty());
  EXPECT_TRUE(steps.events.empty());

  lib.clearCalls();
  scriptUnit(kWorkedExample);
  LinkAndIdentify(u, kFactoryDefaultAddress);
  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:IDN?"}));
  EXPECT_EQ(state.stage, UpdateStage::Identified);
}

// Each way identification can end, as LinkAndIdentify returns it.
struct Ending {
  const char* name;
  std::string address;
  std::function<void(FakeLibrary&)> script;
  IdentificationResult result;
  // Status of the library call that failed, or 0 when identification ended on what a reply said or
  // before any call failed.
  std::int16_t status;
  std::string errorLine;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

void ScriptReplies(FakeLibrary& lib, std::initializer_list<std::string> replies) {
  for (const std::string& reply : replies) lib.scriptReply(reply + "\n");
}

class IdentificationEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(IdentificationEnding, IsReturnedWithItsStatusAndErrorLine) {
  const Ending& c = GetParam();
  Bench b;
  c.script(b.lib);
  const IdentificationOutcome out = LinkAndIdentify(b.u, c.address);

  EXPECT_EQ(out.result, c.result);
  EXPECT_EQ(out.status, c.status);
  EXPECT_EQ(out.errorLine, c.errorLine);
  EXPECT_EQ(b.ui.isEnabled(WindowSurface::Button::LdFlash),
            c.result == IdentificationResult::Identified);
  if (!b.lib.writtenCommands().empty()) {
    // Identification ran: its step is reported with how it ended.
    const std::string end = out.identified() ? "end identification"
                                             : "end identification failed " +
                                                   std::to_string(c.status) + ": " + c.errorLine;
    EXPECT_EQ(b.steps.events, (std::vector<std::string>{"start identification", end}));
  } else {
    EXPECT_TRUE(b.steps.events.empty());
  }
}

const std::string kOldUnit = "Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15";

// The name of each Ending becomes part of the test name, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    LinkAndIdentify, IdentificationEnding,
    ::testing::Values(
        Ending{"Identified", kFactoryDefaultAddress,
               [](FakeLibrary& lib) {
                 ScriptReplies(lib, {kOldUnit, "0", kFactoryCalIdn});
               },
               IdentificationResult::Identified, 0, ""},
        Ending{"NoServer", "", [](FakeLibrary&) {}, IdentificationResult::NoServer, 0,
               "No server selected - Select server and Retry"},
        Ending{"WrongAddress", "192.168.0.10", [](FakeLibrary&) {},
               IdentificationResult::WrongAddress, 0, ""},
        Ending{"NoLink", kFactoryDefaultAddress,
               [](FakeLibrary& lib) { lib.script("create_link", 3); }, IdentificationResult::NoLink,
               3, "Create interface link error 3 - Retry"},
        Ending{
            "WrongInterfaceName", kFactoryDefaultAddress,
            [](FakeLibrary& lib) {
              // The length 6 keeps the closing NUL in the string; without it the constructor would
              // stop after the five characters of the name.
              lib.script("interface_name", FakeLibrary::Answer{0, std::string("gpib0\0", 6), {}});
            },
            IdentificationResult::WrongInterfaceName, 0, ""},
        Ending{"QueryFailed", kFactoryDefaultAddress,
               [](FakeLibrary& lib) { lib.script("device_write", 5); },
               IdentificationResult::QueryFailed, 5, "device Write Error 5 CmdStr$= DIAG:IDN?"},
        Ending{"NotAVantrelUnit", kFactoryDefaultAddress,
               [](FakeLibrary& lib) {
                 ScriptReplies(lib, {"Other Instruments, 6210, 1234567, Rev 00.07 Ver 18.08.31"});
               },
               IdentificationResult::NotAVantrelUnit, 0, ""},
        Ending{"NotOurVendor", kFactoryDefaultAddress,
               [](FakeLibrary& lib) { ScriptReplies(lib, {" " + kOldUnit}); },
               IdentificationResult::NotOurVendor, 0, ""},
        Ending{"NoUserIdentification", kFactoryDefaultAddress,
               [](FakeLibrary& lib) {
                 ScriptReplies(lib, {kOldUnit, "0"});
                 lib.script("device_read", -1);
               },
               IdentificationResult::NoUserIdentification, -1,
               "Device Read Error-1 CmdStr$= CAL:IDN?"},
        Ending{"WrongModel", kFactoryDefaultAddress,
               [](FakeLibrary& lib) {
                 ScriptReplies(lib, {"Vantrel Electronics, 6110, 1234567, Rev 00.06 Ver 18.03.15",
                                     "0", kFactoryCalIdn});
               },
               IdentificationResult::WrongModel, 0, ""},
        Ending{"NoMacAddress", kFactoryDefaultAddress,
               [](FakeLibrary& lib) {
                 // The lock is closed in this case, so a CAL:LOCK 1 is written after the MAC read
                 // fails. The outcome must still carry the status and text of the read.
                 ScriptReplies(lib, {kOldUnit, "1", kFactoryCalIdn});
                 lib.script("mac_address", -4);
               },
               IdentificationResult::NoMacAddress, -4, "Device MAC address read Error-4"},
        Ending{"NoSerialField", kFactoryDefaultAddress,
               [](FakeLibrary& lib) {
                 ScriptReplies(lib, {"Vantrel Electronics, 6210, 1234567", "0", kFactoryCalIdn});
               },
               IdentificationResult::NoSerialField, 0, "No serial number field in the IDN string"}),
    [](const ::testing::TestParamInfo<Ending>& info) { return info.param.name; });

// A locked unit whose identification stopped was never opened, so Exit has nothing to close;
// the next unit identified starts from its own facts, so Exit never locks a unit that was not
// found locked.
TEST_F(IdentifyUnitTest, TheNextUnitStartsFromItsOwnFacts) {
  lib.scriptReply(kWorkedExample + "\n");
  lib.scriptReply("1\n");
  lib.scriptReply(kFactoryCalIdn + "\n");
  lib.script("mac_address", -4);
  IdentifyUnit(u);
  ASSERT_EQ(state.stage, UpdateStage::None);
  EXPECT_EQ(lib.writtenCommands().back(), "CAL:IDN?");

  // Another unit on a new link: the maker's name, but not at the start.
  state.deviceLinkId = 8;
  lib.scriptReply("Made by Vantrel Electronics, 6210, 654321,Rev 00.06 Ver 18.03.15\n");
  const IdentificationOutcome other = IdentifyUnit(u);
  EXPECT_EQ(other.result, IdentificationResult::NotOurVendor);
  EXPECT_FALSE(state.before.locked);
  lib.clearCalls();
  ExitProgram(u);
  EXPECT_TRUE(lib.writtenCommands().empty()) << "no lock command for a unit not found locked";
}

}  // namespace
