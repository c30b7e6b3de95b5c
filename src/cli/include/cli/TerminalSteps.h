#pragma once

#include "cli/RunLog.h"
#include "cli/TerminalOutput.h"
#include "core/UpdateSteps.h"

// Follows the update's named steps: the run's record takes them, and the progress bar moves
// with them by each step's share of the time.
class TerminalSteps : public StepObserver {
 public:
  TerminalSteps(RunLog& log, TerminalOutput& out) : log_(log), out_(out) {}

  void stepStarted(UpdateStep step) override {
    log_.stepStarted(step);
    showBar();
  }
  void stepEnded(UpdateStep step, const StepOutcome& outcome) override {
    log_.stepEnded(step, outcome);
    showBar();
  }
  // Redraws the bar once the update's steps began; also while a wait goes on.
  void showBar() {
    if (const std::optional<double> fraction = log_.updateFraction())
      out_.bar(*fraction, log_.elapsedMs());
  }

 private:
  RunLog& log_;
  TerminalOutput& out_;
};
