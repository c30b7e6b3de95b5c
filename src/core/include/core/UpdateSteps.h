#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The update's named steps, in the order they run. Identification runs when the unit is
// linked; the others when the update is started. The web pages run only when the operator
// asks for them.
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

struct StepDescription {
  UpdateStep step;
  const char* name;        // short and stable: "boot sector", "reboot and relink", ...
  double expectedSeconds;  // on a healthy unit, for shares of the whole update's time
};

// Every step, in order.
const std::vector<StepDescription>& UpdateSteps();
const char* StepName(UpdateStep step);
// The step's expected share of the time of the steps that follow identification, from 0 to 1.
double StepShare(UpdateStep step);
// The share of those steps that are done when `step` starts, from 0 to 1.
double ShareBefore(UpdateStep step);
// From the start of `step` on, the unit may come back without its values (serial number, MAC
// address, user identification, lock) until the write-back gave them back: the first reboot
// onto the new firmware.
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
