#include "FakeClock.h"
#include "FakeLibrary.h"
#include "FakeReporter.h"
#include "core/RecordDefaults.h"
#include "update/UpdateSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

using Answer = Reporter::Answer;

const std::string kOldIdn = "Vantrel Electronics, 6210, 123456, Rev 00.06 Ver 18.03.15";
const std::string kNewIdn = "Vantrel Electronics, 6210, 123456, Rev 00.07 Ver 18.08.31";
const std::string kMac = "00-11-22-33-44-55";
const std::string kAddress = "192.168.0.254";

// Keeps every text the Progress Window showed, so that lines a later step replaces still show.
class ProgressHistoryReporter : public FakeReporter {
 public:
  std::vector<QString> history;
  void setProgressText(const QString& text) override {
    FakeReporter::setProgressText(text);
    history.push_back(text);
  }
  // The Progress Window's text at the moment `lastLine` was appended.
  QString textEndingWith(const QString& lastLine) const {
    for (const QString& text : history)
      if (text.endsWith(lastLine)) return text;
    return QStringLiteral("<never shown: ") + lastLine + QStringLiteral(">");
  }
};

class UpdateSequenceTest : public ::testing::Test {
 protected:
  // A unit identified at the factory default address, not locked, without user text.
  UpdateSequenceTest() {
    InitialiseRecord(rec);
    rec.OldIDN = QString::fromStdString(kOldIdn);
    rec.SNstring = "123456";
    rec.macaddr = QString::fromStdString(kMac);
    rec.userIDNFlg = 0;
    rec.UpdateState = 1;
    rec.budlink = 2;
    ui.serverBox = QString::fromStdString(kAddress);
    ui.answers = {Answer::Ok, Answer::No};
  }

  void findUnit() {
    lib.script("findVXIserver", FakeLibrary::Answer{1, kAddress + std::string(1, '\0'), {}});
  }
  void findNothing(int searches) {
    for (int i = 0; i < searches; ++i) lib.script("findVXIserver", 0);
  }
  void failRelinks(int attempts) {
    for (int i = 0; i < attempts; ++i) lib.script("create_link", 5);
  }
  // The write-back's identification query and MAC write.
  void scriptWriteBack() {
    lib.scriptReply(kNewIdn + "\n");
    lib.script("mac_address", 0);
  }
  // The final identification query and MAC read.
  void scriptFinalCheck(const std::string& idn = kNewIdn, FakeLibrary::Answer mac = {0, kMac, {}}) {
    lib.scriptReply(idn + "\n");
    lib.script("mac_address", std::move(mac));
  }
  void scriptHealthyUnit() {
    findUnit();
    findUnit();
    scriptWriteBack();
    scriptFinalCheck();
  }

  int count(const std::string& op) const {
    return static_cast<int>(std::count_if(lib.calls().begin(), lib.calls().end(),
                                          [&](const auto& call) { return call.op == op; }));
  }
  QString lines(std::initializer_list<const char*> parts) const {
    QStringList list;
    for (const char* part : parts) list << QString::fromLatin1(part);
    return list.join(rec.NL);
  }

  UpdateRecord rec;
  ProgressHistoryReporter ui;
  FakeLibrary lib;
  FakeClock clock;
  ProcedureContext u{rec, ui, lib, clock};
};

TEST_F(UpdateSequenceTest, FullUpdateEndsVerified) {
  scriptHealthyUnit();
  LdFlashClick(u);

  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text,
            "This process will replace all 6210 program files.  Any interruption or power failure "
            "during the process may damage your unit");
  EXPECT_EQ(ui.messages[0].title, "WARNING!");
  EXPECT_EQ(ui.messages[0].buttons, Reporter::MessageButtons::OkCancel);
  EXPECT_EQ(ui.messages[1].text,
            "Reload standard HTML pages required for Raw Socket. This will overwrite any custom "
            "HTML pages.  Reload now?");
  EXPECT_EQ(ui.messages[1].title, "Load HTML Pages");
  EXPECT_EQ(ui.messages[1].buttons, Reporter::MessageButtons::YesNo);

  EXPECT_EQ(ui.history.front(), "Warning - Do not Exit this program until told to do so");
  EXPECT_EQ(ui.textEndingWith("UUT relinked - Updating revisions 1"),
            lines({"Flash Loaded - Rebooting now", "Waiting for unit to reboot",
                   "Server found - relinking", "Link created to inst0",
                   "UUT relinked - Updating revisions 1"}));
  EXPECT_EQ(ui.textEndingWith("UUT relinked - Checking IDN msg 1"),
            lines({"Revision updated - Rebooting now", "Waiting for unit to reboot",
                   "Server found - relinking", "Link created to inst0",
                   "UUT relinked - Checking IDN msg 1"}));
  EXPECT_EQ(ui.progress, lines({"The unit has been reprogrammed and ",
                                "the IDN string has been updated and verified.",
                                "You may now exit this program."}));
  EXPECT_EQ(ui.serverResponse, QString::fromStdString(kNewIdn) + rec.NL +
                                   "Mac Address = " + QString::fromStdString(kMac));
  EXPECT_EQ(lib.callTexts({"mac_address"}).back(), "mac_address(0, " + std::string(17, ' ') + ")");
  EXPECT_EQ(count("flash_webservice"), 0);
  EXPECT_EQ(count("commit_config"), 2);
  EXPECT_EQ(count("reboot"), 2);
  EXPECT_EQ(clock.pauses,
            (std::vector<double>{1, 10, 2, 0.5, 0.5, 1, 0.3, 0.3, 10, 2, 0.5, 0.5, 1}));
  EXPECT_EQ(rec.UpdateState, 3);
  EXPECT_EQ(rec.userIDNFlg, 0);
  EXPECT_FALSE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
}

TEST_F(UpdateSequenceTest, CancelChangesNothing) {
  ui.answers = {Answer::Cancel};
  LdFlashClick(u);
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_TRUE(ui.history.empty());
  EXPECT_EQ(rec.UpdateState, 1);
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(UpdateSequenceTest, FailedFlashImageEndsTheUpdate) {
  lib.script("flash_file", 0);
  lib.script("flash_file", -2);
  LdFlashClick(u);
  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{"flash_file(-1, M6170ABoot.bin)",
                                                       "flash_file(100, M6210Relr7.bin)"}));
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(rec.UpdateState, 0);
}

// The new firmware is still saved and verified, but the page error comes back at the end in
// place of the success lines.
TEST_F(UpdateSequenceTest, FailedWebPageReloadStillSavesAndRebootsAndStaysVisible) {
  ui.answers = {Answer::Ok, Answer::Yes};
  lib.script("flash_webservice", 3);
  scriptHealthyUnit();
  LdFlashClick(u);

  EXPECT_EQ(count("flash_webservice"), 1);
  EXPECT_EQ(count("commit_config"), 2);
  EXPECT_EQ(rec.UpdateState, 3);
  EXPECT_EQ(ui.textEndingWith("UUT relinked - Updating revisions 1").left(28),
            "Flash Loaded - Rebooting now");
  EXPECT_EQ(ui.progress, lines({"The standard HTML pages were not loaded into flash.",
                                "You may now exit this program."}));
  EXPECT_EQ(ui.error, "Webservice flash save error 3 - Retry.");
  EXPECT_TRUE(ui.errorShown);
}

TEST_F(UpdateSequenceTest, FailedWebPageReloadIsMentionedAfterALaterFailure) {
  ui.answers = {Answer::Ok, Answer::Yes};
  lib.script("flash_webservice", 3);
  findUnit();
  failRelinks(5);
  LdFlashClick(u);

  EXPECT_TRUE(ui.progress.endsWith("Unable to relink with the UUT 6" + rec.NL +
                                   "The standard HTML pages were not loaded into flash."))
      << ui.progress.toStdString();
}

TEST_F(UpdateSequenceTest, UnitNotFoundFallsBackToTheDefaultAddress) {
  findNothing(10);
  findNothing(7);
  scriptWriteBack();
  scriptFinalCheck();
  LdFlashClick(u);

  EXPECT_EQ(count("findVXIserver"), 17);
  EXPECT_EQ(ui.textEndingWith("UUT relinked - Updating revisions 1"),
            lines({"Flash Loaded - Rebooting now", "Waiting for unit to reboot",
                   "Unable to Find the UUT 11", "Trying default address", "Link created to inst0",
                   "UUT relinked - Updating revisions 1"}));
  EXPECT_EQ(ui.textEndingWith("UUT relinked - Checking IDN msg 1"),
            lines({"Revision updated - Rebooting now", "Waiting for unit to reboot",
                   "Unable to Find the UUT 8", "Trying default address", "Link created to inst0",
                   "UUT relinked - Checking IDN msg 1"}));
  EXPECT_EQ(rec.UpdateState, 3);
}

TEST_F(UpdateSequenceTest, UnitFoundAtTheLastSearchCountsAsFound) {
  findNothing(9);
  findUnit();
  findNothing(6);
  findUnit();
  scriptWriteBack();
  scriptFinalCheck();
  LdFlashClick(u);

  EXPECT_EQ(count("findVXIserver"), 17);
  EXPECT_EQ(ui.history.end(),
            std::find_if(ui.history.begin(), ui.history.end(),
                         [](const QString& t) { return t.contains("Unable to Find the UUT"); }));
  EXPECT_EQ(rec.UpdateState, 3);
}

struct SaveOrRebootFailure {
  const char* name;
  const char* failingOp;
  bool afterWriteBack;
  const char* errorLine;
};

void PrintTo(const SaveOrRebootFailure& failure, std::ostream* out) {
  *out << failure.name;
}

class FailedSaveOrReboot : public UpdateSequenceTest,
                           public ::testing::WithParamInterface<SaveOrRebootFailure> {};

// The error line stays the last word: no search, no write-back, no success on the old firmware.
TEST_P(FailedSaveOrReboot, EndsTheUpdate) {
  const SaveOrRebootFailure& c = GetParam();
  if (c.afterWriteBack) {
    lib.script(c.failingOp, 0);
    findUnit();
    scriptWriteBack();
  }
  lib.script(c.failingOp, 4);
  LdFlashClick(u);

  EXPECT_EQ(ui.error, c.errorLine);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(count("findVXIserver"), c.afterWriteBack ? 1 : 0);
  EXPECT_FALSE(ui.progress.contains("You may now exit this program."));
  EXPECT_EQ(rec.UpdateState, c.afterWriteBack ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    SaveAndReboot, FailedSaveOrReboot,
    ::testing::Values(SaveOrRebootFailure{"FirstSave", "commit_config", false,
                                          "Device failed to save changes, Error 4"},
                      SaveOrRebootFailure{"FirstReboot", "reboot", false,
                                          "Device failed to reboot, Error 4"},
                      SaveOrRebootFailure{"SecondSave", "commit_config", true,
                                          "Device failed to save changes, Error 4"}),
    [](const ::testing::TestParamInfo<SaveOrRebootFailure>& info) { return info.param.name; });

TEST_F(UpdateSequenceTest, RelinkCounterShowsTheSuccessfulAttempt) {
  findUnit();
  failRelinks(2);
  LdFlashClick(u);
  EXPECT_EQ(ui.textEndingWith("UUT relinked - Updating revisions 3").right(35),
            "UUT relinked - Updating revisions 3");
  // Two around each relink's disconnect, one after each failed relink; one relink later.
  EXPECT_EQ(std::count(clock.pauses.begin(), clock.pauses.end(), 0.5), 2 * 3 + 2 + 2);
}

TEST_F(UpdateSequenceTest, FiveFailedRelinksEndTheUpdate) {
  struct Case {
    const char* name;
    bool afterWriteBack;
    std::int16_t updateState;
  };
  for (const Case c : {Case{"after the flash", false, 2}, Case{"after the write-back", true, 3}}) {
    lib = FakeLibrary{};
    ui = ProgressHistoryReporter{};
    ui.serverBox = QString::fromStdString(kAddress);
    ui.answers = {Answer::Ok, Answer::No};
    findUnit();
    if (c.afterWriteBack) {
      lib.script("create_link", 0);
      lib.script("create_link", 0);
      scriptWriteBack();
      findUnit();
    }
    failRelinks(5);
    LdFlashClick(u);

    EXPECT_TRUE(ui.progress.endsWith(rec.NL + "Unable to relink with the UUT 6")) << c.name;
    EXPECT_EQ(rec.UpdateState, c.updateState) << c.name;
    EXPECT_EQ(rec.budlink, 0) << c.name;
    // The warning beep and one per failed relink; none of the sequence's own.
    EXPECT_EQ(ui.beeps, 6) << c.name;
    EXPECT_EQ(ui.events.back(), "progress") << c.name;
    EXPECT_EQ(count("commit_config"), c.afterWriteBack ? 2 : 1) << c.name;
  }
}

TEST_F(UpdateSequenceTest, IncompleteWriteBackEndsBeforeTheSecondReboot) {
  findUnit();
  lib.script("mac_address", -1);
  LdFlashClick(u);

  EXPECT_EQ(ui.error, "Device MAC address write Error-1");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_TRUE(ui.progress.endsWith("MAC address not restored - restore by hand: " +
                                   QString::fromStdString(kMac)))
      << ui.progress.toStdString();
  EXPECT_EQ(count("commit_config"), 1);
  EXPECT_EQ(rec.UpdateState, 2);
}

TEST_F(UpdateSequenceTest, FailedFinalQueryEndsWithItsReport) {
  findUnit();
  findUnit();
  scriptWriteBack();
  for (int i = 0; i < 6; ++i) lib.script("device_write", 0);
  lib.script("device_write", 5);
  LdFlashClick(u);

  EXPECT_EQ(ui.error, "device Write Error 5 CmdStr$= DIAG:IDN?");
  EXPECT_EQ(count("mac_address"), 1);
  EXPECT_TRUE(ui.progress.endsWith("UUT relinked - Checking IDN msg 1"));
  EXPECT_EQ(rec.userIDNFlg, 0);
}

TEST_F(UpdateSequenceTest, FinalCheckRejectsAChangedUnit) {
  const QString newIdn = QString::fromStdString(kNewIdn);
  const QString mac = QString::fromStdString(kMac);
  struct Case {
    const char* name;
    std::string writeBackIdn;
    std::string idn;
    FakeLibrary::Answer macRead;
    QString error;
    QString progress;
  };
  const Case cases[] = {
      {"identification changed",
       kNewIdn,
       "Vantrel Electronics, 6210, 123456, Rev 00.06 Ver 18.03.15",
       {0, kMac, {}},
       "IDN String not correct",
       "NewIDN$ = " + newIdn + rec.NL +
           "Instring$= Vantrel Electronics, 6210, 123456, Rev 00.06 Ver 18.03.15"},
      // The string read after the write-back already lacked what the write-back lost.
      {"serial number lost",
       "Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31",
       "Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31",
       {0, kMac, {}},
       "IDN String not correct",
       lines({"NewIDN$ = Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31",
              "Instring$= Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31",
              "Serial number is not 123456"})},
      {"old firmware still running",
       kOldIdn,
       kOldIdn,
       {0, kMac, {}},
       "IDN String not correct",
       "NewIDN$ = " + QString::fromStdString(kOldIdn) + rec.NL +
           "Instring$= " + QString::fromStdString(kOldIdn) + rec.NL + "Revision is not 00.07" +
           rec.NL + "Firmware date is not 180831"},
      {"MAC address changed",
       kNewIdn,
       kNewIdn,
       {0, "00-11-22-33-44-66", {}},
       "MAC Address not correct",
       "macaddr$ = " + mac + rec.NL + "Instring$= " + newIdn},
      {"MAC address unreadable",
       kNewIdn,
       kNewIdn,
       {-3, {}, {}},
       "MAC Address not correct",
       "macaddr$ = " + mac + rec.NL + "Instring$= " + newIdn},
      {"MAC read failed over a right-looking buffer",
       kNewIdn,
       kNewIdn,
       {-3, kMac, {}},
       "MAC Address not correct",
       "macaddr$ = " + mac + rec.NL + "Instring$= " + newIdn},
  };
  for (const Case& c : cases) {
    lib = FakeLibrary{};
    ui = ProgressHistoryReporter{};
    ui.serverBox = QString::fromStdString(kAddress);
    ui.answers = {Answer::Ok, Answer::No};
    rec.userIDNFlg = 0;
    findUnit();
    findUnit();
    lib.scriptReply(c.writeBackIdn + "\n");
    lib.script("mac_address", 0);
    scriptFinalCheck(c.idn, c.macRead);
    LdFlashClick(u);

    EXPECT_EQ(ui.error, c.error) << c.name;
    EXPECT_TRUE(ui.errorShown) << c.name;
    EXPECT_EQ(ui.progress, c.progress) << c.name;
    EXPECT_EQ(ui.beeps, 2) << c.name;
    EXPECT_FALSE(ui.serverResponse.contains("Mac Address = ")) << c.name;
  }
}

TEST_F(UpdateSequenceTest, UserIdentificationIsCheckedAndShownAfterTheUpdate) {
  rec.userIDNFlg = 1;
  rec.userIDN = "Bench 4 interface";
  scriptHealthyUnit();
  lib.scriptReply("Bench 4 interface\n");
  LdFlashClick(u);

  EXPECT_EQ(lib.writtenCommands().back(), "CAL:IDN?");
  EXPECT_EQ(ui.serverResponse,
            "Bench 4 interface" + rec.NL + "Mac Address = " + QString::fromStdString(kMac));
  EXPECT_TRUE(ui.progress.endsWith("You may now exit this program."));
  EXPECT_EQ(rec.userIDNFlg, 0);
}

TEST_F(UpdateSequenceTest, LostUserIdentificationFailsTheFinalCheck) {
  rec.userIDNFlg = 1;
  rec.userIDN = "Bench 4 interface";
  scriptHealthyUnit();
  lib.scriptReply("Manufacturer Vantrel Electronics, Model 6210\n");
  LdFlashClick(u);

  EXPECT_EQ(ui.error, "User identification not correct");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.progress, lines({"userIDN$ = Bench 4 interface",
                                "Instring$= Manufacturer Vantrel Electronics, Model 6210"}));
  EXPECT_FALSE(ui.serverResponse.contains("Mac Address = "));
}

// The library writes the address in upper case; a unit that reported it in lower case holds
// the same address afterwards.
TEST_F(UpdateSequenceTest, MacAddressesCompareWithoutRegardToCase) {
  rec.macaddr = "00-0d-3f-12-34-5a";
  findUnit();
  findUnit();
  scriptWriteBack();
  scriptFinalCheck(kNewIdn, {0, "00-0D-3F-12-34-5A", {}});
  LdFlashClick(u);

  EXPECT_TRUE(ui.progress.endsWith("You may now exit this program.")) << ui.progress.toStdString();
  EXPECT_FALSE(ui.errorShown);
}

}  // namespace
