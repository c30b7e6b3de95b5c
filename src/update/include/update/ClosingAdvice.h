#pragma once

#include "core/Outcomes.h"
#include "core/UpdateSteps.h"

#include <optional>
#include <string>
#include <vector>

// What the operator is told of a unit after an update that stopped early (its UnitCondition,
// from the steps' table): the same advice in the window's closing line, in the command line's
// last line and in the help's error guide. Every piece of advice can be followed on the unit as
// it is then.
struct ConditionAdvice {
  UnitCondition condition;
  bool mayBeSwitchedOff;
  const char* advice;        // the values to restore by hand follow it, when there are any
  const char* windowAdvice;  // the same, naming the window's buttons as the way on
};

// Whose words the advice is in: the command line's ("Run the update again") or the window's.
enum class AdviceFor { CommandLine, Window };

// One row per condition.
const std::vector<ConditionAdvice>& ClosingAdviceTable();

// After an update that failed (Failed, or ImagesNotReady): the failed step's condition, unless
// nothing was written, or a step that could not restore values left none to restore.
UnitCondition ConditionAfterFailure(const UpdateOutcome& outcome);
// After an update cut in or after `lastStep`, without the unit being released: the step's
// condition; empty: before its first step.
UnitCondition ConditionAfterCut(std::optional<UpdateStep> lastStep);

// The condition's advice with the values to restore by hand: "... Restoring by hand): Serial
// number: 1234567; MAC address: 00-0D-3F-12-34-56."
std::string AdviceText(UnitCondition condition, const std::vector<ValueToRestore>& values,
                       AdviceFor front = AdviceFor::CommandLine);

// What a failed update's closing line starts with.
inline constexpr char kUpdateFailed[] = "The update failed.";
// The Progress Window's last line after an update that failed: kUpdateFailed, the attempt's
// words when there are any ("Attempt 2, started at 10:42:07."), and the advice.
std::string ClosingLine(const UpdateOutcome& outcome, AdviceFor front = AdviceFor::CommandLine,
                        const std::string& attempt = {});
