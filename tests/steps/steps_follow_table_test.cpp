// Built with one more row in the steps' table (a "test step" after the factory code, that no
// UpdateStep name stands for): every part that speaks of steps follows the table alone, so one
// that kept its own copy of the steps fails here.
#include "FailedUpdate.h"
#include "cli/RunLog.h"
#include "cli/TerminalOutput.h"
#include "cli/TerminalSteps.h"
#include "cli/UnitAdvice.h"
#include "update/ClosingAdvice.h"
#include "update/UpdateFinishing.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

std::string Text(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string all;
  for (int c; (c = std::fgetc(file)) != EOF;) all += static_cast<char>(c);
  return all;
}

class TableWithTestStep : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const StepDescription& row : UpdateSteps())
      if (std::string(row.name) == "test step") step = row.step;
    ASSERT_NE(step, UpdateStep::Identification) << "the test build has no test step";
  }
  ~TableWithTestStep() override {
    std::fclose(out);
    std::fclose(err);
  }

  UpdateStep step = UpdateStep::Identification;
  std::int64_t ms = 0;
  RunLog log{"update", "192.168.0.254", [this] { return ms; }};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
};

TEST_F(TableWithTestStep, NumbersAndNamesFollowItsPlace) {
  EXPECT_EQ(StepNumber(step), 4);
  EXPECT_EQ(StepNumber(UpdateStep::UserProgramSector), 5);
  EXPECT_EQ(StepReachedText(step), "step 4 (test step)");
  EXPECT_EQ(StepReachedText(UpdateStep::Verification), "step 12 (verification)");

  log.stepStarted(step);
  log.stepEnded(step, StepOutcome::Success());
  log.stepStarted(UpdateStep::Verification);
  log.finish("failed", 1);
  const QJsonArray steps = log.report().value("steps").toArray();
  ASSERT_EQ(steps.size(), 2);
  EXPECT_EQ(steps[0].toObject().value("number").toInt(), 4);
  EXPECT_EQ(steps[0].toObject().value("name").toString(), "test step");
  EXPECT_EQ(steps[1].toObject().value("number").toInt(), 12);
}

TEST_F(TableWithTestStep, TheBarMovesByItsShareOfTheTime) {
  double shares = 0;
  for (const StepDescription& row : UpdateSteps()) shares += StepShare(row.step);
  EXPECT_NEAR(shares, 1, 1e-9);
  EXPECT_NEAR(ShareBefore(step),
              ShareBefore(UpdateStep::FactoryCode) + StepShare(UpdateStep::FactoryCode), 1e-9);

  log.stepStarted(step);
  ms = 2000;  // half the row's expected 4 s
  EXPECT_NEAR(*log.updateFraction(), ShareBefore(step) + StepShare(step) / 2, 1e-9);
  ms = 9000;
  EXPECT_NEAR(*log.updateFraction(), ShareBefore(UpdateStep::UserProgramSector), 1e-9);
}

TEST_F(TableWithTestStep, TheCommandLineSpeaksItsWords) {
  TerminalOutput terminal(out, err, true);
  TerminalSteps steps(log, terminal);
  ms = 3000;
  steps.stepStarted(step);
  const std::string shown = Text(err);
  EXPECT_NE(shown.find("[step 4  00:03] Testing the table\n"), std::string::npos) << shown;
  EXPECT_NE(shown.substr(shown.rfind('\r')).find("00:03  testing"), std::string::npos) << shown;
}

// The row puts the test step among the images: the unit must not be switched off, nothing is
// at risk yet.
TEST_F(TableWithTestStep, TheAdviceFollowsItsCondition) {
  const std::string imagesIncomplete = AdviceText(UnitCondition::ImagesIncomplete, {});
  EXPECT_EQ(ConditionAfterFailure(FailedUpdate(step)), UnitCondition::ImagesIncomplete);
  EXPECT_EQ(ClosingLine(FailedUpdate(step)), std::string(kUpdateFailed) + " " + imagesIncomplete);
  EXPECT_EQ(AdviceAfterFailure(FailedUpdate(step)), imagesIncomplete);
  EXPECT_EQ(ConditionAfterCut(step), UnitCondition::ImagesIncomplete);
  EXPECT_EQ(AdviceAfterCut(step, {{"Serial number", "7654321"}}, false), imagesIncomplete);
  EXPECT_FALSE(ValuesAtRiskFrom(step));
  EXPECT_TRUE(ValuesAtRiskFrom(UpdateStep::RebootAndRelink));
}

}  // namespace
