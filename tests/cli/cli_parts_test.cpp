// The command line's own parts: the advice after an update that ended early, the record of
// the named steps, the terminal's lines.
#include "FailedUpdate.h"
#include "FakeClock.h"
#include "cli/RunLog.h"
#include "cli/TerminalPresenter.h"
#include "cli/TerminalSteps.h"
#include "cli/TickingClock.h"
#include "cli/UnitAdvice.h"
#include "core/OperatorDisplay.h"
#include "update/ClosingAdvice.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kAddress = "192.168.0.254";
const std::vector<ValueToRestore> kLost{{"Serial number", "7654321"},
                                        {"MAC address", "00-0D-3F-12-34-56"},
                                        {"User identification", "Bench 4"}};

struct AdviceCase {
  const char* name;
  std::string advice;
  std::vector<std::string> says;
  std::vector<std::string> neverSays;
};

// The advice is the window's closing advice; a cut, which leaves the unit as it is, also
// names a calibration lock that it left open, unless the values to restore name it already.
// From the first reboot on, running the update again finishes it from the journal.
TEST(UnitAdvice, IsTheWindowsAdviceAndNamesALockLeftOpen) {
  const std::string rerun = "Run the update again";
  const std::string byHand = "by hand (help: After an interrupted update, Restoring by hand)";
  const std::string lock = "calibration lock was opened for the update";
  const UpdateOutcome writeBack = FailedUpdate(UpdateStep::WriteBack, {kLost[0]});
  const std::vector<AdviceCase> cases{
      {"failed in the write-back",
       AdviceAfterFailure(writeBack),
       {ClosingLine(writeBack).substr(std::string(kUpdateFailed).size() + 1)},
       {}},
      {"cut while the unit reboots onto the new firmware",
       AdviceAfterCut(UpdateStep::RebootAndRelink, kLost, true),
       {rerun + " to finish it", byHand, "Serial number: 7654321", "User identification: Bench 4"},
       {lock}},
      {"cut writing an image of a locked unit",
       AdviceAfterCut(UpdateStep::UserProgramSector, kLost, true),
       {rerun, "do not switch it off", lock, "running the update again closes it",
        "close it by hand"},
       {"Serial number"}},
      {"cut right after identification of an unlocked unit",
       AdviceAfterCut(UpdateStep::Identification, kLost, false),
       {"Nothing was written to the unit"},
       {lock, byHand}},
      {"cut after the values were saved",
       AdviceAfterCut(UpdateStep::Verification, kLost, true),
       {rerun + " to finish it", "check its identification and MAC address", lock},
       {"Serial number"}},
  };
  for (const AdviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& text : c.says)
      EXPECT_NE(c.advice.find(text), std::string::npos) << c.advice << "\n  lacks: " << text;
    for (const std::string& text : c.neverSays)
      EXPECT_EQ(c.advice.find(text), std::string::npos) << c.advice << "\n  says: " << text;
  }
}

// A clock the test moves on by hand.
struct TestTime {
  std::int64_t ms = 0;
  RunLog::MonotonicMs source() {
    return [this] { return ms; };
  }
};

TEST(RunLog, RecordsNamedStepsWithTheirOutcomes) {
  TestTime time;
  RunLog log("update", kAddress, time.source());
  EXPECT_EQ(log.addLine("before any step"), 0);
  log.stepStarted(UpdateStep::Identification);
  EXPECT_EQ(log.addLine("identifying"), 1);
  log.stepEnded(UpdateStep::Identification, StepOutcome::Success());
  EXPECT_FALSE(log.updateFraction().has_value());
  EXPECT_EQ(log.addLine("closing identification"), 1);
  log.stepStarted(UpdateStep::WebPages);
  time.ms = 2000;
  log.stepEnded(UpdateStep::WebPages, StepOutcome::Failure(-7, "pages refused"));
  log.stepStarted(UpdateStep::Save);  // the update went on
  log.stepEnded(UpdateStep::Save, StepOutcome::Success());
  log.stepStarted(UpdateStep::RebootAndRelink);
  EXPECT_EQ(log.runningStep(), 7);
  EXPECT_NEAR(*log.updateFraction(), ShareBefore(UpdateStep::RebootAndRelink), 1e-9);
  time.ms = 30000;  // longer than the step's expected time: the bar stops at the step's end
  EXPECT_NEAR(*log.updateFraction(), ShareBefore(UpdateStep::WriteBack), 1e-9);
  log.finishInterrupted("interrupted", 1);

  const QJsonObject report = log.report();
  const QJsonArray steps = report.value("steps").toArray();
  const std::vector<std::tuple<int, QString, QString>> expected{
      {1, "identification", "ok"},
      {5, "web pages", "error"},
      {6, "save", "ok"},
      {7, "reboot and relink", "interrupted"}};
  ASSERT_EQ(steps.size(), static_cast<int>(expected.size()));
  for (int i = 0; i < steps.size(); ++i) {
    const QJsonObject step = steps[i].toObject();
    SCOPED_TRACE(step.value("name").toString().toStdString());
    EXPECT_EQ(step.value("number").toInt(), std::get<0>(expected[i]));
    EXPECT_EQ(step.value("name").toString(), std::get<1>(expected[i]));
    EXPECT_EQ(step.value("outcome").toString(), std::get<2>(expected[i]));
  }
  EXPECT_EQ(steps[1].toObject().value("duration_s").toDouble(), 2.0);
  EXPECT_EQ(steps[0].toObject().value("lines").toArray(),
            (QJsonArray{"identifying", "closing identification"}));
  EXPECT_EQ(report.value("lines").toArray(), QJsonArray{"before any step"});
  EXPECT_EQ(report.value("result").toString(), "interrupted");
}

// Error lines shown in a step that then ended well were made good by its retries (a search that
// found the rebooted unit at a later try): the report keeps them apart. Lines of a step that
// failed or was cut, and lines outside the steps, are errors. The report names the record.
TEST(RunLog, KeepsErrorsMadeGoodApartAndNamesTheRecord) {
  TestTime time;
  RunLog log("update", kAddress, time.source());
  log.addError("before the steps");
  log.stepStarted(UpdateStep::RebootAndRelink);
  log.addError("No Servers found");
  log.addError("No Servers found");
  log.stepEnded(UpdateStep::RebootAndRelink, StepOutcome::Success());
  log.addError("between the steps");
  log.stepStarted(UpdateStep::WriteBack);
  log.addError("refused");
  log.stepEnded(UpdateStep::WriteBack, StepOutcome::Failure(17, "refused"));
  log.stepStarted(UpdateStep::SecondSave);
  log.addError("in the step that was cut");
  log.setRecordId("r-42");
  log.finishInterrupted("interrupted", 1);

  const QJsonObject report = log.report();
  EXPECT_EQ(report.value("errors").toArray(), (QJsonArray{"before the steps", "between the steps",
                                                          "refused", "in the step that was cut"}));
  EXPECT_EQ(report.value("errors_made_good").toArray(),
            (QJsonArray{"No Servers found", "No Servers found"}));
  EXPECT_EQ(report.value("record").toString(), "r-42");
  EXPECT_TRUE(RunLog("find", kAddress).report().value("record").isNull());
}

class TerminalLines : public ::testing::Test {
 protected:
  TerminalLines() : out(std::tmpfile()), err(std::tmpfile()) {}
  ~TerminalLines() override {
    std::fclose(out);
    std::fclose(err);
  }
  static std::string Text(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string all;
    for (int c; (c = std::fgetc(file)) != EOF;) all += static_cast<char>(c);
    return all;
  }

  std::FILE* out;
  std::FILE* err;
  TerminalOutput terminal{out, err, false};
  TestTime time;
  RunLog log{"update", kAddress, time.source()};
  Interruption interruption;
  CliOptions options;
  TerminalPresenter presenter{terminal, log, options, nullptr, interruption};
  OperatorDisplay display{presenter};
};

// The window's Progress Window lines go into the record only; each error line shown once goes
// to standard error as an "error:" line.
TEST_F(TerminalLines, KeepsTheWindowsLinesAndPrintsEachErrorOnce) {
  display.setProgress("Link created to 192.168.0.254");
  log.stepStarted(UpdateStep::BootSector);
  time.ms = 65000;
  display.setProgress("Warning");
  display.addProgress("Next press the Program Flash Button to update this unit.");
  display.showError("Boot Block Program Error -5");
  display.hideError();
  display.restoreError("Boot Block Program Error -5");
  display.restoreError("Boot Block Program Error -5");
  display.showError("Caf\xE9");  // the unit's byte 0xE9 is "é"

  EXPECT_EQ(Text(out), "");
  // Shown again after it was hidden: recorded again, but not printed twice in a row.
  EXPECT_EQ(Text(err), "error: Boot Block Program Error -5\nerror: Caf\xC3\xA9\n");
  const QJsonObject report = log.report();
  EXPECT_EQ(report.value("errors").toArray(),
            (QJsonArray{"Boot Block Program Error -5", "Boot Block Program Error -5",
                        QString::fromLatin1("Caf\xE9")}));
  EXPECT_EQ(report.value("lines").toArray(), QJsonArray{"Link created to 192.168.0.254"});
  EXPECT_EQ(report.value("steps").toArray()[0].toObject().value("lines").toArray(),
            (QJsonArray{"Warning", "Next press the Program Flash Button to update this unit."}));
}

// Each line goes into the record as it comes; a text started again as the window already shows
// it adds nothing.
TEST_F(TerminalLines, RecordsEachLineAsItComes) {
  display.setProgress("Changes saved");
  display.setProgress("Changes saved");
  display.addProgress("Rebooting the unit now. Wait for the RDY LED to come back on");
  display.setProgress("Changes saved");
  display.setProgress("The unit has been reprogrammed and \r\nthe IDN string has been updated.");

  EXPECT_EQ(
      log.report().value("lines").toArray(),
      (QJsonArray{"Changes saved", "Rebooting the unit now. Wait for the RDY LED to come back on",
                  "Changes saved", "The unit has been reprogrammed and ",
                  "the IDN string has been updated."}));
}

struct KindCase {
  const char* what;
  DecisionKind kind;
  bool yes;                      // --yes
  std::optional<bool> webPages;  // --web-pages
  bool allowReinstall;           // --allow-reinstall
  bool allowOlder;               // --allow-older
  bool agreed;
};

// Each option answers only its own kind of decision; without a terminal, a decision the options
// leave open is answered no.
TEST_F(TerminalLines, DecisionsAreAnsweredByTheirKind) {
  const KindCase cases[] = {
      {"--web-pages yes does not finish an update", DecisionKind::FinishUnfinishedUpdate, false,
       true, false, false, false},
      {"--yes finishes an update", DecisionKind::FinishUnfinishedUpdate, true, false, false, false,
       true},
      {"--web-pages yes reloads the pages", DecisionKind::ReloadWebPages, false, true, false, false,
       true},
      {"--yes does not reload the pages", DecisionKind::ReloadWebPages, true, false, false, false,
       false},
      {"--web-pages yes does not confirm", DecisionKind::ConfirmUpdate, false, true, true, true,
       false},
      {"--yes confirms", DecisionKind::ConfirmUpdate, true, false, false, false, true},
      {"--allow-reinstall programs the same firmware", DecisionKind::ProgramSameFirmware, false,
       std::nullopt, true, false, true},
      {"--allow-older does not reinstall", DecisionKind::ProgramSameFirmware, true, true, false,
       true, false},
      {"--allow-older programs older firmware", DecisionKind::ProgramOlderFirmware, false,
       std::nullopt, false, true, true},
      {"--allow-reinstall does not program older firmware", DecisionKind::ProgramOlderFirmware,
       true, true, true, false, false},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.what);
    options.yes = c.yes;
    options.webPages = c.webPages;
    options.allowReinstall = c.allowReinstall;
    options.allowOlder = c.allowOlder;
    EXPECT_EQ(presenter.decide({c.kind, "Title", "Text"}), c.agreed);
  }
}

// The command line's own step lines, on standard error, and its results on standard output.
TEST_F(TerminalLines, StepsSpeakTheCommandLinesWordsAndResultsGoToStandardOutput) {
  TerminalSteps steps(log, terminal);
  time.ms = 3000;
  steps.stepStarted(UpdateStep::BootSector);
  steps.stepEnded(UpdateStep::BootSector, StepOutcome::Success());
  time.ms = 8000;
  steps.stepStarted(UpdateStep::RebootAndRelink);
  terminal.resultLine("New identification: Vantrel Electronics, 6210");

  EXPECT_EQ(Text(err),
            "[step 2  00:03] Writing boot sector\n"
            "[step 7  00:08] Restarting the unit (up to 2 min)\n");
  EXPECT_EQ(Text(out), "New identification: Vantrel Electronics, 6210\n");
}

// In a wait the bar names what the update is doing and the time left.
TEST(TerminalBar, NamesTheActivityAndTheTimeLeft) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  TestTime time;
  RunLog log("update", kAddress, time.source());
  TerminalOutput terminal(out, err, true);
  TerminalSteps steps(log, terminal);
  steps.stepStarted(UpdateStep::RebootAndRelink);
  time.ms = 15000;
  steps.showBar(7.2);

  std::fflush(err);
  std::rewind(err);
  std::string shown;
  for (int c; (c = std::fgetc(err)) != EOF;) shown += static_cast<char>(c);
  const std::string last = shown.substr(shown.rfind('\r'));
  EXPECT_NE(last.find("00:15  restarting, 8 s left"), std::string::npos) << last;
  std::fclose(out);
  std::fclose(err);
}

// Each drawing of the bar erases what a longer one before left on the line, and a bar wider
// than the terminal is cut to fit, so that it never wraps into lines of its own.
TEST(TerminalBar, ErasesToTheLineEndAndFitsTheTerminal) {
  struct Case {
    int columns;  // 0: the width is not known
    std::size_t widest;
  };
  for (const Case& c : {Case{0, 200}, Case{40, 39}, Case{60, 59}}) {
    SCOPED_TRACE(c.columns);
    std::FILE* err = std::tmpfile();
    TerminalOutput terminal(stdout, err, true);
    terminal.setColumns([&c] { return c.columns; });
    terminal.bar(0.5, 15000, "restarting, 10 s left");
    terminal.bar(0.5, 16000, "restarting, 9 s left");
    std::fflush(err);
    std::rewind(err);
    std::string shown;
    for (int ch; (ch = std::fgetc(err)) != EOF;) shown += static_cast<char>(ch);
    std::fclose(err);
    std::size_t drawings = 0;
    for (std::size_t at = shown.find('\r'); at != std::string::npos;
         at = shown.find('\r', at + 1)) {
      const std::size_t end = shown.find("\033[K", at);
      ASSERT_NE(end, std::string::npos) << shown;
      EXPECT_LE(end - at - 1, c.widest) << shown;
      ++drawings;
    }
    EXPECT_EQ(drawings, 2u);
    EXPECT_EQ(shown.find('\n'), std::string::npos);
  }
}

// A wait goes to the clock in quarter seconds that add up to it, each followed by the seconds
// left, so a clock whose waits are shortened shortens the whole wait and its countdown alike.
TEST(TickingClock, WaitsInSlicesOfTheClockAndCountsDownOnItsScale) {
  FakeClock inner;
  std::vector<double> left;
  TickingClock clock(inner, [&left](double secondsLeft) { left.push_back(secondsLeft); });
  clock.pause(1.125);
  EXPECT_EQ(inner.pauses, (std::vector<double>{0.25, 0.25, 0.25, 0.25, 0.125}));
  EXPECT_EQ(left, (std::vector<double>{0.875, 0.625, 0.375, 0.125, 0.0}));
  clock.pause(0);
  EXPECT_EQ(inner.pauses.size(), 5u);  // nothing to wait
}

}  // namespace
