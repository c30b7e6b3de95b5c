#pragma once

#include "cli/RunLog.h"
#include "cli/TerminalOutput.h"
#include "core/UpdateSteps.h"

#include <functional>
#include <string>

// Follows the update's named steps in the command line's own words: each step's start is a
// progress line ("[step 2  00:03] Writing boot sector"), the run's record takes the steps, and
// the progress bar moves with them by each step's share of the time, naming what the update
// is doing and, in a wait, the time left.
class TerminalSteps : public StepObserver {
 public:
  TerminalSteps(RunLog& log, TerminalOutput& out) : log_(log), out_(out) {}

  // Called once when the first step after identification starts: the update is under way.
  void setUpdateStarted(std::function<void()> started) { updateStarted_ = std::move(started); }

  void stepStarted(UpdateStep step) override;
  void stepEnded(UpdateStep step, const StepOutcome& outcome) override;
  // Redraws the bar once the update's steps began; `waitLeftSeconds` > 0 in a wait.
  void showBar(double waitLeftSeconds = 0);

 private:
  RunLog& log_;
  TerminalOutput& out_;
  std::function<void()> updateStarted_;
  bool updateUnderWay_ = false;
};
