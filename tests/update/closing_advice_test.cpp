// The advice after an update that stopped early follows from how far it came and what the
// unit may have lost; the window's closing line and the command line use the same words.
#include "FailedUpdate.h"
#include "TestTexts.h"
#include "update/ClosingAdvice.h"

#include <gtest/gtest.h>

namespace {

const std::vector<ValueToRestore> kSerialOnly{{"Serial number", "7654321"}};

TEST(ClosingAdvice, FollowsHowFarTheUpdateCame) {
  UpdateOutcome notReady;
  notReady.result = UpdateResult::ImagesNotReady;
  struct Case {
    const char* name;
    UpdateOutcome outcome;
    UnitCondition condition;
  };
  const Case cases[] = {
      {"image files not ready", notReady, UnitCondition::NothingWritten},
      {"boot sector", FailedUpdate(UpdateStep::BootSector), UnitCondition::ImagesIncomplete},
      {"first save", FailedUpdate(UpdateStep::Save), UnitCondition::ImagesIncomplete},
      {"relink after the flash", FailedUpdate(UpdateStep::RebootAndRelink, kSerialOnly),
       UnitCondition::ValuesLost},
      {"write-back refused a value", FailedUpdate(UpdateStep::WriteBack, kSerialOnly),
       UnitCondition::ValuesNotRestored},
      {"write-back lost nothing", FailedUpdate(UpdateStep::WriteBack), UnitCondition::NotVerified},
      {"second save", FailedUpdate(UpdateStep::SecondSave, kSerialOnly), UnitCondition::ValuesLost},
      {"second relink", FailedUpdate(UpdateStep::SecondRebootAndRelink),
       UnitCondition::NotVerified},
      {"verification", FailedUpdate(UpdateStep::Verification), UnitCondition::NotVerified},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConditionAfterFailure(c.outcome), c.condition);
  }
}

// Only what the unit may have lost is named: a refused serial number is not "everything".
TEST(ClosingAdvice, NamesExactlyTheValuesToRestore) {
  const std::string line = ClosingLine(FailedUpdate(UpdateStep::WriteBack, kSerialOnly));
  EXPECT_TRUE(line.rfind("The update failed. ", 0) == 0) << line;
  EXPECT_TRUE(EndsWith(line, "Restoring by hand): Serial number: 7654321.")) << line;
  EXPECT_EQ(line.find("MAC address"), std::string::npos) << line;
  EXPECT_NE(line.find("do not switch it off"), std::string::npos) << line;
}

// Every row says whether the unit may be switched off, and says it once.
TEST(ClosingAdvice, EveryRowSaysWhetherTheUnitMayBeSwitchedOff) {
  for (const ConditionAdvice& row : ClosingAdviceTable()) {
    SCOPED_TRACE(row.advice);
    const std::string advice = row.advice;
    const bool saysMay = advice.find("may be switched off") != std::string::npos;
    const bool saysNot = advice.find("do not switch it off") != std::string::npos;
    EXPECT_NE(saysMay, saysNot);
    EXPECT_EQ(saysMay, row.mayBeSwitchedOff);
  }
}

TEST(ClosingAdvice, CutsFollowTheLastStep) {
  EXPECT_EQ(ConditionAfterCut(std::nullopt), UnitCondition::NothingWritten);
  EXPECT_EQ(ConditionAfterCut(UpdateStep::Identification), UnitCondition::NothingWritten);
  EXPECT_EQ(ConditionAfterCut(UpdateStep::WebPages), UnitCondition::ImagesIncomplete);
  EXPECT_EQ(ConditionAfterCut(UpdateStep::WriteBack), UnitCondition::ValuesLost);
  EXPECT_EQ(ConditionAfterCut(UpdateStep::SecondSave), UnitCondition::ValuesLost);
  EXPECT_EQ(ConditionAfterCut(UpdateStep::Verification), UnitCondition::NotVerified);
}

}  // namespace
