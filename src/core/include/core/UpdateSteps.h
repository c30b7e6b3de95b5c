#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The update's named steps. Identification runs when the unit is linked; the others when the
// update is started. The web pages run only when the operator asks for them. What the program
// knows about a step, its place in the update included, is its row in UpdateSteps(): the order
// of these names means nothing.
enum class UpdateStep {
  Identification,
  BootSector,
  FactoryCode,
  UserProgramSector,
  WebPages,
  Save,
  RebootAndRelink,
  WriteBack,
  SecondSave,
  SecondRebootAndRelink,
  Verification,
};

// Where a unit stands after an update that stopped early: the closing advice follows from it.
enum class UnitCondition {
  NothingWritten,     // it runs its old firmware, unchanged
  ImagesIncomplete,   // images written or being written, not yet restarted onto them
  ValuesLost,         // it holds the new firmware; its values may be gone
  ValuesNotRestored,  // it runs the new firmware; the write-back could not restore some values
  NotVerified,        // its values were written back; the final check failed or did not run
};

// One step as every part of the program speaks of it.
struct StepDescription {
  UpdateStep step;
  const char* name;                 // short and stable: "boot sector", "reboot and relink", ...
  double expectedSeconds;           // on a healthy unit, for shares of the whole update's time
  std::string terminalLine;         // the command line's progress line: "Writing boot sector"
  const char* terminalActivity;     // the command line's word for it on its bar: "writing"
  UnitCondition conditionIfFailed;  // the unit's condition when the update fails in it
  UnitCondition conditionIfCut;     // ... when it is cut in it, or after it before the next
  // From the start of this step on, the unit may come back without its values (serial
  // number, MAC address, user identification, lock) until the write-back gave them back.
  bool valuesAtRisk;
};

// Every step, in the order they run.
const std::vector<StepDescription>& UpdateSteps();
const StepDescription& DescribeStep(UpdateStep step);
// The number a step carries in lines, reports and the journal's texts: its place, from 1.
int StepNumber(UpdateStep step);
const char* StepName(UpdateStep step);
// "step 7 (reboot and relink)"
std::string StepText(UpdateStep step);
// The step's expected share of the time of the steps that follow identification, from 0 to 1.
double StepShare(UpdateStep step);
// The share of those steps that are done when `step` starts, from 0 to 1.
double ShareBefore(UpdateStep step);
// How far the update has come `secondsIntoStep` after `step` started, from 0 to 1, by the
// steps' expected times; a step that takes longer than expected stays at its end.
double UpdateFraction(UpdateStep step, double secondsIntoStep);
// What the window's progress bar says the update is doing in `step`: its command line's line
// without the note in brackets ("Restarting the unit").
std::string StepActivity(UpdateStep step);
// Whether the unit's values are at risk once `step` started: its row says.
bool ValuesAtRiskFrom(UpdateStep step);

// How one step ended. A failed step names its error line (as the error box shows it) and the
// library status that caused it, 0 when it was not a library call (a wrong answer).
struct StepOutcome {
  bool succeeded = true;
  std::int16_t status = 0;
  std::string errorLine;

  static StepOutcome Success() { return {}; }
  static StepOutcome Failure(std::int16_t status, std::string errorLine) {
    return {false, status, std::move(errorLine)};
  }
};

// Follows the update's steps: the window needs nothing of it, the command line draws its step
// lines, bar and report from it, the journal records it. Called on the procedures' thread.
class StepObserver {
 public:
  virtual ~StepObserver() = default;
  virtual void stepStarted(UpdateStep step) = 0;
  virtual void stepEnded(UpdateStep step, const StepOutcome& outcome) = 0;
};
