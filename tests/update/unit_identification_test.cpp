#include "UpdaterFixture.h"
#include "update/UnitIdentification.h"

#include <gtest/gtest.h>

namespace {

const std::string kWorkedExample = "Vantrel Electronics, 6210, 123456,Rev 00.07 Ver 18.08.31";
const std::string kFactoryCalIdn = "Manufacturer Vantrel";
const std::string kMac = "00-11-22-33-44-55";

class IdentifyUnitTest : public UpdaterFixture {
 protected:
  IdentifyUnitTest() { rec.budlink = 7; }

  // Back to a freshly loaded window and a new unit, for table cases.
  void reset() {
    rec = UpdateRecord{};
    InitialiseRecord(rec);
    rec.budlink = 7;
    ui = FakeReporter{};
    lib = FakeLibrary{};
  }

  // The unit's answers to "DIAG:IDN?", "CAL:LOCK?" and "CAL:IDN?", and its MAC address.
  void scriptUnit(const std::string& idn, const std::string& lock = "0",
                  const std::string& calIdn = kFactoryCalIdn) {
    lib.scriptReply(idn + "\n");
    lib.scriptReply(lock + "\n");
    lib.scriptReply(calIdn + "\n");
    lib.script("mac_address", FakeLibrary::Answer{0, kMac, {}});
  }

  QString lines(std::initializer_list<const char*> parts) const {
    QStringList list;
    for (const char* part : parts) list << QString::fromLatin1(part);
    return list.join(rec.NL);
  }
};

TEST_F(IdentifyUnitTest, WorkedExampleIdentifiesTheUnitAndEnablesProgramming) {
  scriptUnit(kWorkedExample);
  IdentifyUnit(u);

  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:IDN?"}));
  EXPECT_EQ(lib.callTexts({"mac_address"}),
            std::vector<std::string>{"mac_address(0, " + std::string(17, ' ') + ")"});
  EXPECT_EQ(rec.OldIDN, QString::fromStdString(kWorkedExample));
  EXPECT_EQ(rec.UpdateState, 1);
  EXPECT_EQ(rec.Lockstate, 0);
  EXPECT_EQ(rec.userIDNFlg, 0);
  EXPECT_EQ(rec.SNstring, "123456");
  EXPECT_EQ(rec.macaddr, QString::fromStdString(kMac));
  EXPECT_EQ(ui.serverResponse, QString::fromStdString(kWorkedExample) + rec.NL +
                                   "Mac Address = " + QString::fromStdString(kMac));
  EXPECT_EQ(
      ui.progress,
      lines({"Current firmware dated  180831 is the same as the new revision date.",
             "The current firmware does not need updating.", "Press Exit to end this program."}));
  EXPECT_TRUE(ui.isEnabled(Reporter::Button::LdFlash));
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(IdentifyUnitTest, VerdictFollowsTheFirmwareDate) {
  struct Case {
    const char* idn;
    QString progress;
  };
  const Case cases[] = {
      {"Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15",
       lines({"Current firmware dated  180315 needs updating.",
              "New firmware revision date is 180831.",
              "Please verify that this is the correct unit to be updated.",
              "Next press the Program Flash Button to update this unit."})},
      {"Vantrel Electronics, 6210, 1234567, Rev 00.07",
       lines({"Current firmware dated  0 needs updating.", "New firmware revision date is 180831.",
              "Please verify that this is the correct unit to be updated.",
              "Next press the Program Flash Button to update this unit."})},
      {"Vantrel Electronics, 6210, 1234567, Rev 00.08 Ver 19.01.02",
       lines({"Current firmware is newer than this revision date.",
              "Press Exit to end this program."})},
  };
  for (const Case& c : cases) {
    reset();
    scriptUnit(c.idn);
    IdentifyUnit(u);
    EXPECT_EQ(ui.progress, c.progress) << c.idn;
    EXPECT_TRUE(ui.isEnabled(Reporter::Button::LdFlash)) << c.idn;
  }
}

TEST_F(IdentifyUnitTest, GateLeavesAKnownUnitOrARunningUpdateAlone) {
  struct Case {
    const char* name;
    std::string idn;
    QString oldIdn;
    std::int16_t updateState;
  };
  const Case cases[] = {
      {"same unit again", kWorkedExample, QString::fromStdString(kWorkedExample), 0},
      {"update under way", kWorkedExample, QString(), 2},
      {"other vendor", "Other Instruments, 6210, 1234567, Rev 00.07 Ver 18.08.31", QString(), 0},
  };
  for (const Case& c : cases) {
    reset();
    rec.OldIDN = c.oldIdn;
    rec.UpdateState = c.updateState;
    ui.progress = "Link created to inst0";
    scriptUnit(c.idn);
    IdentifyUnit(u);
    EXPECT_EQ(lib.writtenCommands(), std::vector<std::string>{"DIAG:IDN?"}) << c.name;
    EXPECT_EQ(rec.UpdateState, c.updateState) << c.name;
    EXPECT_EQ(ui.progress, "Link created to inst0") << c.name;
    EXPECT_EQ(ui.beeps, 0) << c.name;
  }
}

TEST_F(IdentifyUnitTest, NameNotAtTheStartIsNotOurProduct) {
  ui.progress = "Link created to inst0";
  scriptUnit(" Vantrel Electronics, 6210, 1234567, Rev 00.07 Ver 18.08.31");
  IdentifyUnit(u);

  EXPECT_EQ(lib.writtenCommands(), std::vector<std::string>{"DIAG:IDN?"});
  EXPECT_EQ(ui.progress,
            lines({"Link created to inst0", "ALERT-Unit is not an Vantrel product",
                   "IDN = Vantrel Electronics, 6210, 1234567, Rev 00.07 Ver 18.08.31"}));
  EXPECT_EQ(rec.UpdateState, 0);  // a new link identifies again
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_FALSE(ui.isEnabled(Reporter::Button::LdFlash));
}

TEST_F(IdentifyUnitTest, LockedUnitIsUnlockedAndUserIdentificationKept) {
  scriptUnit(kWorkedExample, "1", "Bench 4 interface");
  IdentifyUnit(u);

  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:LOCK 0", "CAL:IDN?"}));
  EXPECT_EQ(rec.Lockstate, 1);
  EXPECT_EQ(rec.userIDNFlg, 1);
  EXPECT_EQ(rec.userIDN, "Bench 4 interface");
  EXPECT_EQ(ui.serverResponse,
            "Bench 4 interface" + rec.NL + "Mac Address = " + QString::fromStdString(kMac));
}

TEST_F(IdentifyUnitTest, WrongModelStopsWithTwoBeepsAndLocksTheUnitAgain) {
  scriptUnit("Vantrel Electronics, 6110, 1234567, Rev 00.07 Ver 18.08.31", "1");
  IdentifyUnit(u);

  EXPECT_EQ(lib.writtenCommands(), (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:LOCK 0",
                                                             "CAL:IDN?", "CAL:LOCK 1"}));
  EXPECT_TRUE(lib.callTexts({"mac_address"}).empty());
  EXPECT_EQ(ui.progress, lines({"Alert!  Linked server is not an 6210",
                                "Relink to another server or Exit this program."}));
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_FALSE(ui.isEnabled(Reporter::Button::LdFlash));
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
  EXPECT_EQ(rec.SNstring, "");
  EXPECT_FALSE(ui.isEnabled(Reporter::Button::LdFlash));
  EXPECT_EQ(rec.UpdateState, 0);
  EXPECT_EQ(rec.OldIDN, "");
}

// The failed reply (the blank buffer, or the lock reply before it) must never become the user
// identification that the update writes back.
TEST_F(IdentifyUnitTest, FailedUserIdentificationReadKeepsProgrammingDisabled) {
  lib.scriptReply(kWorkedExample + "\n");
  lib.scriptReply("1\n");
  lib.script("device_read", -1);
  IdentifyUnit(u);

  EXPECT_EQ(lib.writtenCommands(), (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:LOCK 0",
                                                             "CAL:IDN?", "CAL:LOCK 1"}));
  EXPECT_TRUE(lib.callTexts({"mac_address"}).empty());
  EXPECT_EQ(ui.error, "Device Read Error-1 CmdStr$= CAL:IDN?");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.progress, "Unable to update unit without its user identification");
  EXPECT_TRUE(rec.userIDNFlg.isEmpty());
  EXPECT_EQ(rec.userIDN, "");
  EXPECT_FALSE(ui.isEnabled(Reporter::Button::LdFlash));
}

TEST_F(IdentifyUnitTest, SerialFieldMustBePresentButMayBeBlank) {
  struct Case {
    const char* idn;
    bool enabled;
    const char* serial;
  };
  for (const Case c : {Case{"Vantrel Electronics, 6210, 1234567", false, ""},
                       Case{"Vantrel Electronics, 6210", false, ""},
                       Case{"Vantrel Electronics, 6210, ,Rev 00.07 Ver 18.08.31", true, ""},
                       Case{"Vantrel Electronics, 6210, 42,Rev 00.07 Ver 18.08.31", true, "42"}}) {
    reset();
    scriptUnit(c.idn);
    IdentifyUnit(u);
    EXPECT_EQ(ui.isEnabled(Reporter::Button::LdFlash), c.enabled) << c.idn;
    EXPECT_EQ(rec.SNstring, c.serial) << c.idn;
    if (c.enabled) continue;
    EXPECT_EQ(ui.error, "No serial number field in the IDN string") << c.idn;
    EXPECT_TRUE(ui.errorShown) << c.idn;
    EXPECT_EQ(ui.progress,
              lines({"Unable to update unit without a serial number"}) + rec.NL + "IDN =" + c.idn)
        << c.idn;
    EXPECT_EQ(rec.UpdateState, 0) << c.idn;
  }
}

// The lock opened by a failed identification was closed again, so the next identification
// finds the unit locked as before and the update still restores the lock.
TEST_F(IdentifyUnitTest, NewLinkAfterAFailedIdentificationIdentifiesAgain) {
  lib.scriptReply(kWorkedExample + "\n");
  lib.scriptReply("1\n");
  lib.scriptReply(kFactoryCalIdn + "\n");
  lib.script("mac_address", -4);
  IdentifyUnit(u);
  ASSERT_FALSE(ui.isEnabled(Reporter::Button::LdFlash));
  EXPECT_EQ(lib.writtenCommands().back(), "CAL:LOCK 1");
  EXPECT_EQ(ui.error, "Device MAC address read Error-4");

  lib.clearCalls();
  scriptUnit(kWorkedExample, "1");
  IdentifyUnit(u);

  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:LOCK 0", "CAL:IDN?"}));
  EXPECT_TRUE(ui.isEnabled(Reporter::Button::LdFlash));
  EXPECT_EQ(rec.UpdateState, 1);
  EXPECT_EQ(rec.Lockstate, 1);
  EXPECT_EQ(rec.OldIDN, QString::fromStdString(kWorkedExample));
}

TEST_F(IdentifyUnitTest, FailedIdentificationQueryEndsAtOnce) {
  lib.script("device_write", 5);
  IdentifyUnit(u);
  EXPECT_EQ(lib.writtenCommands(), std::vector<std::string>{"DIAG:IDN?"});
  EXPECT_EQ(rec.UpdateState, 0);
  EXPECT_EQ(rec.OldIDN, "");
}

TEST_F(IdentifyUnitTest, LinkClickIdentifiesOnlyAfterTheDeviceLink) {
  ui.serverBox = "192.168.0.254";
  lib.script("create_link", 0);
  lib.script("create_link", 3);  // the device link fails
  LinkClick(u);
  EXPECT_TRUE(lib.writtenCommands().empty());

  lib.clearCalls();
  scriptUnit(kWorkedExample);
  LinkClick(u);
  EXPECT_EQ(lib.writtenCommands(),
            (std::vector<std::string>{"DIAG:IDN?", "CAL:LOCK?", "CAL:IDN?"}));
  EXPECT_EQ(rec.UpdateState, 1);
}

}  // namespace
