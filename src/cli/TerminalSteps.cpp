/*
 * Each step event goes into the log first; the line and bar are then drawn from the log's clock
 * and progress.
 */
#include "cli/TerminalSteps.h"

#include <cmath>
#include <string>

void TerminalSteps::stepStarted(UpdateStep step) {
  log_.stepStarted(step);
  // True only once, at the first step past identification.
  if (step != UpdateStep::Identification && !updateUnderWay_) {
    updateUnderWay_ = true;
    if (updateStarted_) updateStarted_();
  }
  out_.progressLine(StepNumber(step), log_.elapsedMs(), DescribeStep(step).terminalLine);
  showBar();
}

void TerminalSteps::stepEnded(UpdateStep step, const StepOutcome& outcome) {
  log_.stepEnded(step, outcome);
  showBar();
}

void TerminalSteps::showBar(double waitLeftSeconds) {
  const std::optional<double> fraction = log_.updateFraction();
  const std::optional<UpdateStep> step = log_.lastStep();
  if (!fraction || !step) return;
  std::string activity = DescribeStep(*step).terminalActivity;
  // Rounded up: 0.25 s still shows "1 s left", and the text goes only at zero.
  const long left = std::lround(std::ceil(waitLeftSeconds));
  if (left > 0) activity += ", " + std::to_string(left) + " s left";
  out_.bar(*fraction, log_.elapsedMs(), activity);
}
