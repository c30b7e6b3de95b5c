#include "FakeClock.h"
#include "FakeJournal.h"
#include "FakeLibrary.h"
#include "FakePresenter.h"
#include "RecordingObserver.h"
#include "TestTexts.h"
#include "update/ClosingAdvice.h"
#include "update/UpdateSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

namespace {

// The two strings share maker, model and serial number and differ in revision and date alone, so a
// test can tell which firmware answered without disturbing the serial number check.
const std::string kOldIdn = "Vantrel Electronics, 6210, 123456, Rev 00.06 Ver 18.03.15";
const std::string kNewIdn = "Vantrel Electronics, 6210, 123456, Rev 00.07 Ver 18.08.31";
const std::string kMac = "00-11-22-33-44-55";
const std::string kAddress = "192.168.0.254";
const std::string kUserText = "Bench 4 interface";

// A unit identified at the factory default address, not locked, without user text, and a
// front end whose operator confirms the update and declines the web pages.
struct IdentifiedUnit {
  IdentifiedUnit() {
    state.before.identification = kOldIdn;
    state.before.serialNumber = "123456";
    state.before.macAddress = kMac;
    state.before.hasUserIdentification = false;
    state.stage = UpdateStage::Identified;
    state.deviceLinkId = 2;
    u.display.rememberServer(kAddress);
    ui.answers = {true, false};  // confirmed, no web pages
    u.observer = &steps;
    u.imageFolder = UNIT_FILES_FOLDER;
  }

  // The unit as identification found it when it was locked and held a user identification.
  void lockedWithUserText() {
    state.before.locked = true;
    state.before.hasUserIdentification = true;
    state.before.userIdentification = kUserText;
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
  void scriptWriteBack(const std::string& idn = kNewIdn) {
    lib.scriptReply(idn + "\n");
    lib.script("mac_address", 0);
  }
  // The final identification query and MAC read (and the user identification when there is
  // one).
  void scriptFinalCheck(const std::string& idn = kNewIdn, FakeLibrary::Answer mac = {0, kMac, {}}) {
    lib.scriptReply(idn + "\n");
    lib.script("mac_address", std::move(mac));
    if (state.before.hasUserIdentification) lib.scriptReply(kUserText + "\n");
  }
  void scriptHealthyUnit() {
    findUnit();
    findUnit();
    scriptWriteBack();
    scriptFinalCheck();
  }

  // Counts calls by operation name whatever their arguments, so the MAC write and the MAC read
  // both count as mac_address.
  int count(const std::string& op) const {
    return static_cast<int>(std::count_if(lib.calls().begin(), lib.calls().end(),
                                          [&](const auto& call) { return call.op == op; }));
  }
  // Searches every text the progress box has held, since later steps replace its contents and the
  // final text no longer shows the earlier lines.
  bool progressShowed(const std::string& part) const {
    return std::any_of(ui.progressHistory.begin(), ui.progressHistory.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }

  FakePresenter ui;
  FakeLibrary lib;
  FakeClock clock;
  RecordingObserver steps;
  UpdateSession u{ui, lib, clock};
  UnitState& state = u.state;
};

// Inheriting the unit lets test bodies use its members by name. GoogleTest builds a new fixture
// for each test, so scripts and records start fresh.
class UpdateSequenceTest : public ::testing::Test, protected IdentifiedUnit {};

TEST_F(UpdateSequenceTest, FullUpdateEndsVerified) {
  scriptHealthyUnit();
  const UpdateOutcome out = UpdateUnit(u);

  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text,
            "This process will replace all 6210 program files.  Any interruption or power failure "
            "during the process may damage your unit");
  EXPECT_EQ(ui.messages[0].title, "WARNING!");
  EXPECT_EQ(ui.messages[0].kind, DecisionKind::ConfirmUpdate);
  EXPECT_EQ(ui.messages[1].text,
            "Reload standard HTML pages required for Raw Socket. This will overwrite any custom "
            "HTML pages.  Reload now?");
  EXPECT_EQ(ui.messages[1].title, "Load HTML Pages");
  EXPECT_EQ(ui.messages[1].kind, DecisionKind::ReloadWebPages);

  EXPECT_EQ(ui.progressHistory.front(), "Warning - Do not Exit this program until told to do so");
  EXPECT_EQ(ui.textEndingWith("UUT relinked - Updating revisions 1"),
            Lines({"Flash Loaded - Rebooting now", "Waiting for unit to reboot",
                   "Server found - relinking", "Link created to inst0",
                   "UUT relinked - Updating revisions 1"}));
  EXPECT_EQ(ui.textEndingWith("UUT relinked - Checking IDN msg 1"),
            Lines({"Revision updated - Rebooting now", "Waiting for unit to reboot",
                   "Server found - relinking", "Link created to inst0",
                   "UUT relinked - Checking IDN msg 1"}));
  EXPECT_EQ(ui.progress, Lines({"The unit has been reprogrammed and ",
                                "the IDN string has been updated and verified.",
                                "You may now exit this program."}));
  EXPECT_EQ(ui.serverResponse, Lines({kNewIdn, "Mac Address = " + kMac}));
  EXPECT_EQ(lib.callTexts({"mac_address"}).back(), "mac_address(0, " + std::string(17, ' ') + ")");
  EXPECT_EQ(count("flash_webservice"), 0);
  EXPECT_EQ(count("commit_config"), 2);
  EXPECT_EQ(count("reboot"), 2);
  EXPECT_EQ(clock.pauses,
            (std::vector<double>{1, 10, 2, 0.5, 0.5, 1, 0.3, 0.3, 10, 2, 0.5, 0.5, 1}));
  EXPECT_EQ(state.stage, UpdateStage::WrittenBack);
  EXPECT_FALSE(state.before.hasUserIdentification);
  EXPECT_FALSE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);

  EXPECT_EQ(out.result, UpdateResult::Verified);
  EXPECT_EQ(out.step, UpdateStep::Verification);
  EXPECT_EQ(out.status, 0);
  EXPECT_TRUE(out.unitChanged);
  EXPECT_TRUE(out.toRestore.empty());
  EXPECT_EQ(out.webPagesErrorLine, "");
  EXPECT_EQ(out.after.identification, kNewIdn);
  EXPECT_EQ(out.after.serialNumber, "123456");
  EXPECT_EQ(out.after.macAddress, kMac);
  EXPECT_EQ(out.after.firmwareDate, "180831");
}

// A journal that loses its writes from the start of one step on, once the facts were held.
class JournalFailingFrom : public FakeJournal {
 public:
  JournalFailingFrom(UpdateStep from, const FakePresenter& ui) : from_(from), ui_(ui) {}
  void stepStarted(UpdateStep step) override {
    FakeJournal::stepStarted(step);
    if (!writeProblem.empty() && errorAtNextStep.empty())
      errorAtNextStep = ui_.errorShown ? ui_.error : "(hidden)";
    if (step == from_) writeProblem = "/j/journal.sqlite: database or disk is full";
  }
  std::string errorAtNextStep;  // the error box when the step after the failing one started

 private:
  UpdateStep from_;
  const FakePresenter& ui_;
};

// The unit's facts are on the disk: the update goes on, says at once that the journal lost a
// write, and ends saying that its record is incomplete.
TEST_F(UpdateSequenceTest, JournalWriteThatFailsOnceTheFactsAreHeldIsToldAtOnce) {
  for (const UpdateStep from : {UpdateStep::BootSector, UpdateStep::RebootAndRelink}) {
    SCOPED_TRACE(StepName(from));
    IdentifiedUnit bench;
    JournalFailingFrom journal(from, bench.ui);
    bench.u.journal = &journal;
    bench.scriptHealthyUnit();
    const UpdateOutcome out = UpdateUnit(bench.u);

    const std::string problem = "/j/journal.sqlite: database or disk is full";
    const std::string told = "Update journal not written - the update goes on: " + problem;
    EXPECT_EQ(journal.errorAtNextStep, told);
    EXPECT_TRUE(bench.ui.errorShown);
    EXPECT_EQ(bench.ui.error, told);
    EXPECT_EQ(out.result, UpdateResult::Verified);
    EXPECT_EQ(bench.count("reboot"), 2);
    EXPECT_EQ(out.journalProblem, problem);
    const std::string last = bench.ui.progress.substr(bench.ui.progress.rfind(kLineBreak) + 2);
    EXPECT_EQ(last, "The update journal's record of this update is incomplete: " + problem);
  }
}

TEST_F(UpdateSequenceTest, CancelChangesNothing) {
  ui.answers = {false};  // not confirmed
  const UpdateOutcome out = UpdateUnit(u);
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_TRUE(ui.progressHistory.empty());
  EXPECT_EQ(state.stage, UpdateStage::Identified);
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(out.result, UpdateResult::Declined);
  EXPECT_FALSE(out.unitChanged);
  EXPECT_TRUE(out.toRestore.empty());
  EXPECT_TRUE(steps.events.empty());
}

TEST_F(UpdateSequenceTest, FailedFlashImageEndsTheUpdate) {
  lib.script("flash_file", 0);
  lib.script("flash_file", -2);
  UpdateUnit(u);
  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{"flash_file(-1, M6170ABoot.bin)",
                                                       "flash_file(100, M6210Relr7.bin)"}));
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(state.stage, UpdateStage::None);
}

// A second failure in the same run says it was a new attempt and when it started, so that it is
// not taken for the first one's text; the first says nothing of attempts.
TEST_F(UpdateSequenceTest, AFailureAfterAnotherSaysItWasANewAttempt) {
  lib.script("flash_file", 0);
  lib.script("flash_file", -2);
  clock.time = "10:40:00";
  const UpdateOutcome first = UpdateUnit(u);
  const std::string advice = AdviceText(UnitCondition::ImagesIncomplete, {}, AdviceFor::Window);
  EXPECT_TRUE(EndsWith(ui.progress, std::string(kUpdateFailed) + " " + advice)) << ui.progress;
  EXPECT_EQ(ui.progress.find("Attempt"), std::string::npos);

  ui.answers = {true, false};
  lib.script("flash_file", -2);
  clock.time = "10:42:07";
  const UpdateOutcome second = UpdateUnit(u);
  EXPECT_EQ(second.result, UpdateResult::Failed);
  EXPECT_TRUE(EndsWith(ui.progress,
                       std::string(kUpdateFailed) + " Attempt 2, started at 10:42:07. " + advice))
      << ui.progress;
}

// Every named step in order, each ended as it went; the web pages only when asked for.
TEST(UpdateStepEvents, AreReportedInOrderOnAHealthyUpdate) {
  const std::vector<std::string> before{"start boot sector",         "end boot sector",
                                        "start factory code",        "end factory code",
                                        "start user program sector", "end user program sector"};
  const std::vector<std::string> after{"start save",
                                       "end save",
                                       "start reboot and relink",
                                       "end reboot and relink",
                                       "start write-back",
                                       "end write-back",
                                       "start second save",
                                       "end second save",
                                       "start second reboot and relink",
                                       "end second reboot and relink",
                                       "start verification",
                                       "end verification"};
  for (const bool webPages : {false, true}) {
    SCOPED_TRACE(webPages ? "with web pages" : "without web pages");
    IdentifiedUnit unit;
    unit.ui.answers = {true, webPages};
    unit.scriptHealthyUnit();
    const UpdateOutcome out = UpdateUnit(unit.u);

    std::vector<std::string> expected = before;
    if (webPages) expected.insert(expected.end(), {"start web pages", "end web pages"});
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(unit.steps.events, expected);
    EXPECT_EQ(out.result, UpdateResult::Verified);
  }
}

TEST_F(UpdateSequenceTest, FailedStepIsTheLastOneReported) {
  lib.script("commit_config", 4);
  UpdateUnit(u);
  // The failed step still gets an end event, carrying status and error line, and no further step
  // starts after it.
  EXPECT_EQ(steps.events,
            (std::vector<std::string>{
                "start boot sector", "end boot sector", "start factory code", "end factory code",
                "start user program sector", "end user program sector", "start save",
                "end save failed 4: Device failed to save changes, Error 4"}));
}

// Where the update can stop, and what the operator is told the unit may have lost. Until the
// reboot command the unit runs its old firmware with its values; from then on until the
// write-back gave them back, every value is at risk; after a failed write-back, exactly what
// it could not restore.
struct FailurePoint {
  const char* name;
  // Queues the answers that make the update stop at this row's step. It runs after the unit has
  // been locked and given a user text, so its scripts can rely on both.
  std::function<void(IdentifiedUnit&)> script;
  UpdateStep step;
  // Sixteen bits wide, so the expected value is what remains after a wider library result has been
  // narrowed.
  std::int16_t status;
  std::string errorLine;
  // The texts of the values the operator is told to restore, in the order they are listed; empty
  // where nothing needs restoring.
  std::vector<std::string> toRestore;
  UnitCondition condition;
};

// GoogleTest finds this by the namespace of its argument and uses it to print the parameter in
// messages. Without it the struct would be printed as raw bytes.
void PrintTo(const FailurePoint& point, std::ostream* out) {
  *out << point.name;
}

// Must stay below kMac and kUserText, since constants in one source file are initialised in the
// order they are defined. The four entries match what lockedWithUserText and the constructor set
// up.
const std::vector<std::string> kEverythingAtRisk{"Serial number: 123456", "MAC address: " + kMac,
                                                 "User identification: " + kUserText,
                                                 "Calibration lock: locked"};

class UpdateFailure : public ::testing::TestWithParam<FailurePoint> {};

TEST_P(UpdateFailure, NamesItsStepAndWhatToRestore) {
  const FailurePoint& c = GetParam();
  IdentifiedUnit unit;
  unit.lockedWithUserText();
  c.script(unit);
  const UpdateOutcome out = UpdateUnit(unit.u);

  EXPECT_EQ(out.result, UpdateResult::Failed);
  EXPECT_EQ(out.step, c.step);
  EXPECT_EQ(out.status, c.status);
  EXPECT_EQ(out.errorLine, c.errorLine);
  EXPECT_TRUE(out.unitChanged);
  EXPECT_EQ(ValueTexts(out.toRestore), c.toRestore);
  // The error box ends with the failure's line, and the failed step is the last one reported.
  EXPECT_EQ(unit.ui.error, c.errorLine);
  EXPECT_TRUE(unit.ui.errorShown);
  EXPECT_EQ(unit.steps.events.back(), std::string("end ") + StepName(c.step) + " failed " +
                                          std::to_string(c.status) + ": " + c.errorLine);
  EXPECT_FALSE(unit.progressShowed("You may now exit this program."));
  // The last line says the update failed, and what the unit needs as it stands.
  EXPECT_EQ(ConditionAfterFailure(out), c.condition);
  EXPECT_TRUE(
      EndsWith(unit.ui.progress, std::string(kLineBreak) + kUpdateFailed + " " +
                                     AdviceText(c.condition, out.toRestore, AdviceFor::Window)))
      << unit.ui.progress;
}

// The rows follow the order of the steps. The last argument turns each row's name into part of the
// test name, so names must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    UpdateSequence, UpdateFailure,
    ::testing::Values(
        FailurePoint{"BootSector",
                     [](IdentifiedUnit& x) { x.lib.script("flash_file", 5); },
                     UpdateStep::BootSector,
                     5,
                     "Boot Block Program Error 5 File missing or not found",
                     {},
                     UnitCondition::ImagesIncomplete},
        FailurePoint{"FactoryCode",
                     [](IdentifiedUnit& x) {
                       x.lib.script("flash_file", 0);
                       // 0x10007 is 65543, and its low 16 bits are 7. The expected status and the
                       // error line both show 7, so the result is narrowed before it is reported.
                       x.lib.script("flash_file", 0x10007);
                     },
                     UpdateStep::FactoryCode,
                     7,
                     "Program space 0 Program Error 7.  M6210Relr7.bin file missing or not found",
                     {},
                     UnitCondition::ImagesIncomplete},
        FailurePoint{"UserProgramSector",
                     [](IdentifiedUnit& x) {
                       x.lib.script("flash_file", 0);
                       x.lib.script("flash_file", 0);
                       // A negative status takes the place of the blank in the error line:
                       // "Error-12" here, against "Error 4" for a positive one.
                       x.lib.script("flash_file", -12);
                     },
                     UpdateStep::UserProgramSector,
                     -12,
                     "Program space 1 Program Error-12",
                     {},
                     UnitCondition::ImagesIncomplete},
        FailurePoint{"Save",
                     [](IdentifiedUnit& x) { x.lib.script("commit_config", 4); },
                     UpdateStep::Save,
                     4,
                     "Device failed to save changes, Error 4",
                     {},
                     UnitCondition::ImagesIncomplete},
        FailurePoint{"RebootCommand", [](IdentifiedUnit& x) { x.lib.script("reboot", 4); },
                     UpdateStep::RebootAndRelink, 4, "Device failed to reboot, Error 4",
                     kEverythingAtRisk, UnitCondition::ValuesLost},
        FailurePoint{"Relink",
                     [](IdentifiedUnit& x) {
                       // The reboot command went through here and was refused in the row before,
                       // yet both expect all four values: the risk counts from sending the
                       // command, whatever its result.
                       x.findUnit();
                       x.failRelinks(5);
                     },
                     UpdateStep::RebootAndRelink, 5, "Create interface link error 5 - Retry",
                     kEverythingAtRisk, UnitCondition::ValuesLost},
        FailurePoint{"WriteBack",
                     [](IdentifiedUnit& x) {
                       x.findUnit();
                       // The identification query gets its reply, so the MAC write is the one
                       // thing that goes wrong. The list then names the MAC address alone, because
                       // the other values were given back.
                       x.lib.scriptReply(kNewIdn + "\n");
                       x.lib.script("mac_address", -1);
                     },
                     UpdateStep::WriteBack,
                     -1,
                     "Device MAC address write Error-1",
                     {"MAC address: " + kMac},
                     UnitCondition::ValuesNotRestored},
        FailurePoint{"WriteBackIdentificationQuery",
                     [](IdentifiedUnit& x) {
                       x.findUnit();
                       // Here a query fails and not a write. The list is empty since no value
                       // failed to be restored, but the result counts as not verified.
                       x.lib.script("device_read", 6);
                     },
                     UpdateStep::WriteBack,
                     6,
                     "Device Read Error 6 CmdStr$= DIAG:IDN?",
                     {},
                     UnitCondition::NotVerified},
        FailurePoint{"SecondSave",
                     [](IdentifiedUnit& x) {
                       x.findUnit();
                       x.scriptWriteBack();
                       // The first save succeeds and the second fails. Although the write-back
                       // went through, all four values are listed again: what was given back but
                       // not saved still counts as at risk.
                       x.lib.script("commit_config", 0);
                       x.lib.script("commit_config", 4);
                     },
                     UpdateStep::SecondSave, 4, "Device failed to save changes, Error 4",
                     kEverythingAtRisk, UnitCondition::ValuesLost},
        FailurePoint{"SecondRebootCommand",
                     [](IdentifiedUnit& x) {
                       x.findUnit();
                       x.scriptWriteBack();
                       // Once the second save has succeeded, a refused reboot puts no value at
                       // risk any more; what is missing is the verification.
                       x.lib.script("reboot", 0);
                       x.lib.script("reboot", 4);
                     },
                     UpdateStep::SecondRebootAndRelink,
                     4,
                     "Device failed to reboot, Error 4",
                     {},
                     UnitCondition::NotVerified},
        FailurePoint{"SecondRelink",
                     [](IdentifiedUnit& x) {
                       x.findUnit();
                       x.scriptWriteBack();
                       x.findUnit();
                       // These two successes cover the link calls made before the second relink.
                       // Without them the five failures would hit the first relink, and the row
                       // would stop at the wrong step.
                       x.lib.script("create_link", 0);
                       x.lib.script("create_link", 0);
                       x.failRelinks(5);
                     },
                     UpdateStep::SecondRebootAndRelink,
                     5,
                     "Create interface link error 5 - Retry",
                     {},
                     UnitCondition::NotVerified},
        FailurePoint{"VerificationQuery",
                     [](IdentifiedUnit& x) {
                       x.findUnit();
                       x.findUnit();
                       x.scriptWriteBack();
                       // Queued behind the write-back's reply, so the failing read is the one that
                       // belongs to the final query.
                       x.lib.script("device_read", 6);
                     },
                     UpdateStep::Verification,
                     6,
                     "Device Read Error 6 CmdStr$= DIAG:IDN?",
                     {},
                     UnitCondition::NotVerified},
        FailurePoint{"VerificationMismatch",
                     [](IdentifiedUnit& x) {
                       x.findUnit();
                       x.findUnit();
                       x.scriptWriteBack();
                       // Every call succeeds and the unit simply answers with the old string. The
                       // failure comes from the comparison, which is why its status is 0.
                       x.scriptFinalCheck(kOldIdn);
                     },
                     UpdateStep::Verification,
                     0,
                     "IDN String not correct",
                     {},
                     UnitCondition::NotVerified}),
    [](const ::testing::TestParamInfo<FailurePoint>& info) { return info.param.name; });

// The new firmware is still saved and verified, but the page error comes back at the end in
// place of the success lines.
TEST_F(UpdateSequenceTest, FailedWebPageReloadStillSavesAndRebootsAndStaysVisible) {
  ui.answers = {true, true};  // confirmed, web pages reloaded
  lib.script("flash_webservice", 3);
  scriptHealthyUnit();
  const UpdateOutcome out = UpdateUnit(u);

  EXPECT_EQ(count("flash_webservice"), 1);
  EXPECT_EQ(count("commit_config"), 2);
  EXPECT_EQ(state.stage, UpdateStage::WrittenBack);
  EXPECT_EQ(ui.textEndingWith("UUT relinked - Updating revisions 1").substr(0, 28),
            "Flash Loaded - Rebooting now");
  EXPECT_EQ(ui.progress, Lines({"The standard HTML pages were not loaded into flash.",
                                "You may now exit this program."}));
  EXPECT_EQ(ui.error, "Webservice flash save error 3 - Retry.");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(out.result, UpdateResult::VerifiedWithoutWebPages);
  EXPECT_EQ(out.webPagesErrorLine, "Webservice flash save error 3 - Retry.");
  EXPECT_TRUE(out.toRestore.empty());
}

TEST_F(UpdateSequenceTest, FailedWebPageReloadIsMentionedAfterALaterFailure) {
  ui.answers = {true, true};  // confirmed, web pages reloaded
  lib.script("flash_webservice", 3);
  findUnit();
  failRelinks(5);
  const UpdateOutcome out = UpdateUnit(u);

  EXPECT_TRUE(EndsWith(ui.progress, Lines({"Unable to relink with the UUT 6",
                                           "The standard HTML pages were not loaded into flash.",
                                           ClosingLine(out, AdviceFor::Window)})))
      << ui.progress;
  EXPECT_EQ(out.result, UpdateResult::Failed);
  EXPECT_EQ(out.step, UpdateStep::RebootAndRelink);
  EXPECT_EQ(out.webPagesErrorLine, "Webservice flash save error 3 - Retry.");
}

TEST_F(UpdateSequenceTest, UnitNotFoundFallsBackToTheDefaultAddress) {
  findNothing(10);
  findNothing(7);
  scriptWriteBack();
  scriptFinalCheck();
  UpdateUnit(u);

  EXPECT_EQ(count("findVXIserver"), 17);
  EXPECT_EQ(ui.textEndingWith("UUT relinked - Updating revisions 1"),
            Lines({"Flash Loaded - Rebooting now", "Waiting for unit to reboot",
                   "Unable to Find the UUT 11", "Trying default address", "Link created to inst0",
                   "UUT relinked - Updating revisions 1"}));
  EXPECT_EQ(ui.textEndingWith("UUT relinked - Checking IDN msg 1"),
            Lines({"Revision updated - Rebooting now", "Waiting for unit to reboot",
                   "Unable to Find the UUT 8", "Trying default address", "Link created to inst0",
                   "UUT relinked - Checking IDN msg 1"}));
  EXPECT_EQ(state.stage, UpdateStage::WrittenBack);
}

TEST_F(UpdateSequenceTest, UnitFoundAtTheLastSearchCountsAsFound) {
  findNothing(9);
  findUnit();
  findNothing(6);
  findUnit();
  scriptWriteBack();
  scriptFinalCheck();
  UpdateUnit(u);

  EXPECT_EQ(count("findVXIserver"), 17);
  EXPECT_FALSE(progressShowed("Unable to Find the UUT"));
  EXPECT_EQ(state.stage, UpdateStage::WrittenBack);
}

struct SaveOrRebootFailure {
  const char* name;
  // The name of the library operation that fails, as the fake library knows it.
  const char* failingOp;
  // False makes the operation's first call fail, true its second.
  bool afterWriteBack;
  const char* errorLine;
};

void PrintTo(const SaveOrRebootFailure& failure, std::ostream* out) {
  *out << failure.name;
}

// UpdateSequenceTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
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
  UpdateUnit(u);

  EXPECT_EQ(ui.error, c.errorLine);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(count("findVXIserver"), c.afterWriteBack ? 1 : 0);
  EXPECT_EQ(ui.progress.find("You may now exit this program."), std::string::npos);
  EXPECT_EQ(state.stage, c.afterWriteBack ? UpdateStage::WrittenBack : UpdateStage::Flashed);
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
  // Two failures put the success at the third attempt, which is the number at the end of the
  // message.
  failRelinks(2);
  UpdateUnit(u);
  EXPECT_TRUE(EndsWith(ui.textEndingWith("UUT relinked - Updating revisions 3"),
                       "UUT relinked - Updating revisions 3"));
  // Two around each relink's disconnect, one after each failed relink; one relink later.
  EXPECT_EQ(std::count(clock.pauses.begin(), clock.pauses.end(), 0.5), 2 * 3 + 2 + 2);
}

TEST(UpdateSequence, FiveFailedRelinksEndTheUpdate) {
  struct Case {
    const char* name;
    bool afterWriteBack;
    UpdateStage stage;
  };
  for (const Case c : {Case{"after the flash", false, UpdateStage::Flashed},
                       Case{"after the write-back", true, UpdateStage::WrittenBack}}) {
    SCOPED_TRACE(c.name);
    IdentifiedUnit unit;
    unit.findUnit();
    if (c.afterWriteBack) {
      unit.lib.script("create_link", 0);
      unit.lib.script("create_link", 0);
      unit.scriptWriteBack();
      unit.findUnit();
    }
    unit.failRelinks(5);
    const UpdateOutcome out = UpdateUnit(unit.u);

    EXPECT_TRUE(
        EndsWith(unit.ui.progress, kLineBreak + Lines({"Unable to relink with the UUT 6",
                                                       ClosingLine(out, AdviceFor::Window)})));
    EXPECT_EQ(unit.state.stage, c.stage);
    EXPECT_EQ(unit.state.deviceLinkId, 0);
    // The warning beep and one per failed relink; none of the sequence's own.
    EXPECT_EQ(unit.ui.beeps, 6);
    EXPECT_EQ(unit.ui.events.back(), "refresh Progress");
    EXPECT_EQ(unit.count("commit_config"), c.afterWriteBack ? 2 : 1);
  }
}

TEST_F(UpdateSequenceTest, IncompleteWriteBackEndsBeforeTheSecondReboot) {
  findUnit();
  lib.script("mac_address", -1);
  const UpdateOutcome out = UpdateUnit(u);

  EXPECT_EQ(ui.error, "Device MAC address write Error-1");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_TRUE(EndsWith(ui.progress, Lines({"MAC address not restored - restore by hand: " + kMac,
                                           ClosingLine(out, AdviceFor::Window)})))
      << ui.progress;
  EXPECT_EQ(count("commit_config"), 1);
  EXPECT_EQ(state.stage, UpdateStage::Flashed);
}

TEST_F(UpdateSequenceTest, FailedFinalQueryEndsWithItsReport) {
  findUnit();
  findUnit();
  scriptWriteBack();
  for (int i = 0; i < 6; ++i) lib.script("device_write", 0);
  lib.script("device_write", 5);
  const UpdateOutcome out = UpdateUnit(u);

  EXPECT_EQ(ui.error, "device Write Error 5 CmdStr$= DIAG:IDN?");
  EXPECT_EQ(count("mac_address"), 1);
  EXPECT_TRUE(EndsWith(ui.progress, Lines({"UUT relinked - Checking IDN msg 1",
                                           ClosingLine(out, AdviceFor::Window)})));
  EXPECT_FALSE(state.before.hasUserIdentification);
}

TEST(UpdateSequence, FinalCheckRejectsAChangedUnit) {
  struct Case {
    const char* name;
    std::string writeBackIdn;
    std::string idn;
    FakeLibrary::Answer macRead;
    std::int16_t status;
    std::string error;
    std::string progress;
  };
  const Case cases[] = {
      {"identification changed", kNewIdn,
       "Vantrel Electronics, 6210, 123456, Rev 00.06 Ver 18.03.15",
       FakeLibrary::Answer{0, kMac, {}}, 0, "IDN String not correct",
       Lines({"NewIDN$ = " + kNewIdn,
              "Instring$= Vantrel Electronics, 6210, 123456, Rev 00.06 Ver 18.03.15"})},
      // The string read after the write-back already lacked what the write-back lost.
      {"serial number lost", "Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31",
       "Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31", FakeLibrary::Answer{0, kMac, {}}, 0,
       "IDN String not correct",
       Lines({"NewIDN$ = Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31",
              "Instring$= Vantrel Electronics, 6210, , Rev 00.07 Ver 18.08.31",
              "Serial number is not 123456"})},
      {"old firmware still running", kOldIdn, kOldIdn, FakeLibrary::Answer{0, kMac, {}}, 0,
       "IDN String not correct",
       Lines({"NewIDN$ = " + kOldIdn, "Instring$= " + kOldIdn, "Revision is not 00.07",
              "Firmware date is not 180831"})},
      {"MAC address changed", kNewIdn, kNewIdn, FakeLibrary::Answer{0, "00-11-22-33-44-66", {}}, 0,
       "MAC Address not correct", Lines({"macaddr$ = " + kMac, "Instring$= " + kNewIdn})},
      {"MAC address unreadable", kNewIdn, kNewIdn, FakeLibrary::Answer{-3, {}, {}}, -3,
       "MAC Address not correct", Lines({"macaddr$ = " + kMac, "Instring$= " + kNewIdn})},
      {"MAC read failed over a right-looking buffer", kNewIdn, kNewIdn,
       FakeLibrary::Answer{-3, kMac, {}}, -3, "MAC Address not correct",
       Lines({"macaddr$ = " + kMac, "Instring$= " + kNewIdn})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdentifiedUnit unit;
    unit.findUnit();
    unit.findUnit();
    unit.scriptWriteBack(c.writeBackIdn);
    unit.scriptFinalCheck(c.idn, c.macRead);
    const UpdateOutcome out = UpdateUnit(unit.u);

    EXPECT_EQ(unit.ui.error, c.error);
    EXPECT_TRUE(unit.ui.errorShown);
    EXPECT_EQ(unit.ui.progress, c.progress + kLineBreak + ClosingLine(out, AdviceFor::Window));
    EXPECT_EQ(unit.ui.beeps, 2);
    EXPECT_EQ(unit.ui.serverResponse.find("Mac Address = "), std::string::npos);
    EXPECT_EQ(out.result, UpdateResult::Failed);
    EXPECT_EQ(out.step, UpdateStep::Verification);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.errorLine, c.error);
    EXPECT_TRUE(out.toRestore.empty());
  }
}

TEST_F(UpdateSequenceTest, UserIdentificationIsCheckedAndShownAfterTheUpdate) {
  state.before.hasUserIdentification = true;
  state.before.userIdentification = kUserText;
  scriptHealthyUnit();
  const UpdateOutcome out = UpdateUnit(u);

  EXPECT_EQ(lib.writtenCommands().back(), "CAL:IDN?");
  EXPECT_EQ(ui.serverResponse, Lines({kUserText, "Mac Address = " + kMac}));
  EXPECT_TRUE(EndsWith(ui.progress, "You may now exit this program."));
  EXPECT_FALSE(state.before.hasUserIdentification);
  EXPECT_TRUE(out.after.hasUserIdentification);
  EXPECT_EQ(out.after.userIdentification, kUserText);
}

TEST_F(UpdateSequenceTest, LostUserIdentificationFailsTheFinalCheck) {
  state.before.hasUserIdentification = true;
  state.before.userIdentification = kUserText;
  findUnit();
  findUnit();
  scriptWriteBack();
  lib.scriptReply(kNewIdn + "\n");
  lib.script("mac_address", FakeLibrary::Answer{0, kMac, {}});
  lib.scriptReply("Manufacturer Vantrel Electronics, Model 6210\n");
  const UpdateOutcome out = UpdateUnit(u);

  EXPECT_EQ(ui.error, "User identification not correct");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.progress, Lines({"userIDN$ = Bench 4 interface",
                                "Instring$= Manufacturer Vantrel Electronics, Model 6210",
                                ClosingLine(out, AdviceFor::Window)}));
  EXPECT_EQ(ui.serverResponse.find("Mac Address = "), std::string::npos);
  EXPECT_EQ(out.step, UpdateStep::Verification);
  EXPECT_EQ(out.errorLine, "User identification not correct");
}

// The library writes the address in upper case; a unit that reported it in lower case holds
// the same address afterwards.
TEST_F(UpdateSequenceTest, MacAddressesCompareWithoutRegardToCase) {
  state.before.macAddress = "00-0d-3f-12-34-5a";
  findUnit();
  findUnit();
  scriptWriteBack();
  scriptFinalCheck(kNewIdn, {0, "00-0D-3F-12-34-5A", {}});
  const UpdateOutcome out = UpdateUnit(u);

  EXPECT_TRUE(EndsWith(ui.progress, "You may now exit this program.")) << ui.progress;
  EXPECT_FALSE(ui.errorShown);
  EXPECT_EQ(out.result, UpdateResult::Verified);
}

}  // namespace
