/*
 * Turns the start and end of each update step into a terminal line and a progress bar. Every event
 * goes to the log first, because the elapsed time, the fraction and the latest step shown are read
 * back from it. The words come from one table, looked up by step.
 */
#include "cli/TerminalSteps.h"

#include "core/SystemConstants.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The line is printed once when the step starts; the shorter activity stands behind the bar while
// the step runs.
struct StepWords {
  UpdateStep step;
  std::string line;
  const char* activity;
};

// A reboot step waits 10 s, searches up to 10 times and relinks up to 5 times: on a unit that
// is slow to come back, that takes up to about two minutes.
const std::vector<StepWords> kStepWords{
    {UpdateStep::Identification, "Identifying the unit", "identifying"},
    {UpdateStep::BootSector, "Writing boot sector", "writing"},
    {UpdateStep::FactoryCode, std::string("Writing factory code, revision ") + kCarriedRevision,
     "writing"},
    {UpdateStep::UserProgramSector, "Clearing user program sector", "writing"},
    {UpdateStep::WebPages, "Loading the standard web pages", "loading"},
    {UpdateStep::Save, "Saving the new firmware", "saving"},
    {UpdateStep::RebootAndRelink, "Restarting the unit (up to 2 min)", "restarting"},
    {UpdateStep::WriteBack, "Writing back the unit's values", "writing back"},
    {UpdateStep::SecondSave, "Saving the unit's values", "saving"},
    {UpdateStep::SecondRebootAndRelink, "Restarting the unit again (up to 2 min)", "restarting"},
    {UpdateStep::Verification, "Checking the unit", "checking"},
};

// The search result is used directly, so each step passed in must have a row in the table; a new
// step needs its words there too.
const StepWords& WordsFor(UpdateStep step) {
  return *std::find_if(kStepWords.begin(), kStepWords.end(),
                       [step](const StepWords& w) { return w.step == step; });
}

}  // namespace

// The reference points into the table, which lives until the program ends, so callers may keep it.
const std::string& TerminalStepLine(UpdateStep step) {
  return WordsFor(step).line;
}

const char* TerminalStepActivity(UpdateStep step) {
  return WordsFor(step).activity;
}

void TerminalSteps::stepStarted(UpdateStep step) {
  log_.stepStarted(step);
  // The flag lets the callback run once, at the first step other than identification, and before
  // that step's line is printed.
  if (step != UpdateStep::Identification && !updateUnderWay_) {
    updateUnderWay_ = true;
    if (updateStarted_) updateStarted_();
  }
  out_.progressLine(StepNumber(step), log_.elapsedMs(), TerminalStepLine(step));
  showBar();
}

void TerminalSteps::stepEnded(UpdateStep step, const StepOutcome& outcome) {
  log_.stepEnded(step, outcome);
  showBar();
}

void TerminalSteps::showBar(double waitLeftSeconds) {
  const std::optional<double> fraction = log_.updateFraction();
  const std::optional<UpdateStep> step = log_.lastStep();
  // Without a fraction or a step in the log, the bar stays as it was.
  if (!fraction || !step) return;
  std::string activity = TerminalStepActivity(*step);
  // Rounds up, so the countdown does not reach zero early: 2.3 s shows "3 s left", 0.2 s shows "1
  // s left", and zero adds no words.
  const long left = std::lround(std::ceil(waitLeftSeconds));
  if (left > 0) activity += ", " + std::to_string(left) + " s left";
  out_.bar(*fraction, log_.elapsedMs(), activity);
}
