// The command line's own parts: the advice after an update that ended early, the record of
// the named steps, the terminal's lines.
#include "cli/RunLog.h"
#include "cli/TerminalPresenter.h"
#include "cli/UnitAdvice.h"
#include "core/OperatorDisplay.h"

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

UpdateOutcome Failure(UpdateStep step, bool unitChanged, std::vector<ValueToRestore> toRestore) {
  UpdateOutcome outcome;
  outcome.result = UpdateResult::Failed;
  outcome.step = step;
  outcome.unitChanged = unitChanged;
  outcome.toRestore = std::move(toRestore);
  return outcome;
}

struct AdviceCase {
  const char* name;
  std::string advice;
  std::vector<std::string> says;
  std::vector<std::string> neverSays;
};

// Advice that can be followed: once the unit rebooted onto the new firmware, running the
// update again finishes it from the journal, and the values to restore are named as well.
TEST(UnitAdvice, NamesWhatCanBeDoneOnTheUnitAsItIs) {
  const std::string rerun = "run the update again";
  const std::string finish = "Run the update again to finish it: the journal holds";
  const std::string byHand = "Restore by hand (help: After an interrupted update";
  const std::string lock = "calibration lock was opened for the update";
  const std::vector<AdviceCase> cases{
      {"failed before anything was written",
       AdviceAfterFailure(Failure(UpdateStep::BootSector, false, {}), kAddress),
       {"Nothing was written to the unit"},
       {rerun, byHand}},
      {"failed writing an image",
       AdviceAfterFailure(Failure(UpdateStep::FactoryCode, true, {}), kAddress),
       {"Do not switch it off; " + rerun},
       {byHand}},
      {"failed in the write-back",
       AdviceAfterFailure(Failure(UpdateStep::WriteBack, true, kLost), kAddress),
       {finish, byHand, "Serial number: 7654321", "MAC address: 00-0D-3F-12-34-56",
        "User identification: Bench 4"},
       {rerun}},
      {"failed to come back after the first reboot",
       AdviceAfterFailure(Failure(UpdateStep::RebootAndRelink, true, kLost), kAddress),
       {"may run the new firmware", finish, byHand, "Serial number: 7654321"},
       {rerun}},
      {"cut while the unit reboots onto the new firmware",
       AdviceAfterCut(UpdateStep::RebootAndRelink, kLost, true, kAddress),
       {finish, byHand, "Serial number: 7654321", "User identification: Bench 4"},
       {rerun, lock}},
      {"cut in the second save",
       AdviceAfterCut(UpdateStep::SecondSave, kLost, false, kAddress),
       {finish, byHand, "MAC address: 00-0D-3F-12-34-56"},
       {rerun}},
      {"cut writing an image of a locked unit",
       AdviceAfterCut(UpdateStep::UserProgramSector, kLost, true, kAddress),
       {rerun, lock, "running the update again closes it", "close it by hand"},
       {"Serial number"}},
      {"cut right after identification of an unlocked unit",
       AdviceAfterCut(UpdateStep::Identification, kLost, false, kAddress),
       {"Nothing was written to the unit"},
       {rerun, lock, byHand}},
      {"cut after the values were saved",
       AdviceAfterCut(UpdateStep::Verification, kLost, true, kAddress),
       {finish, "Run \"identify 192.168.0.254\"", lock},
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
  TerminalPrompt prompt{-1, -1, std::chrono::milliseconds(1000)};
  TerminalPresenter presenter{terminal, log, {}, prompt, interruption};
  OperatorDisplay display{presenter};
};

// Each Progress Window line reaches the terminal once, with the number of the named step it
// falls in; each error line shown once goes to standard error.
TEST_F(TerminalLines, PrintsEachNewLineOnce) {
  display.setProgress("Link created to 192.168.0.254");
  log.stepStarted(UpdateStep::BootSector);
  time.ms = 65000;
  display.setProgress("Warning");
  display.addProgress("Boot sector written");
  display.showError("Boot Block Program Error -5");
  display.hideError();
  display.restoreError("Boot Block Program Error -5");
  display.restoreError("Boot Block Program Error -5");
  display.addProgress("Caf\xE9");  // the unit's byte 0xE9 is "é"

  EXPECT_EQ(Text(out),
            "[00:00] Link created to 192.168.0.254\n"
            "[step 2  01:05] Warning\n"
            "[step 2  01:05] Boot sector written\n"
            "[step 2  01:05] Caf\xC3\xA9\n");
  EXPECT_EQ(Text(err), "Boot Block Program Error -5\nBoot Block Program Error -5\n");
}

}  // namespace
