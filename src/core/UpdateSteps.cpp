#include "core/UpdateSteps.h"

#include "core/SystemConstants.h"

#include <algorithm>

namespace {

using C = UnitCondition;

// One row per step, in order: name, expected seconds, the command line's line and activity,
// the unit's condition when the update fails or is cut there, values at risk from it on.
//
// The reboot steps hold the update's fixed waits: 10 s for the unit to go down and come back,
// 2 s after the search, 1 s after the relink. On a unit that is slow to come back (10 searches,
// 5 relinks) a reboot takes up to about two minutes, as its line says. Until the second save
// has ended, what the write-back put back may not be kept; a failed write-back names what it
// could not restore.
const std::vector<StepDescription>& Table() {
  static const std::vector<StepDescription> steps{
      {UpdateStep::Identification, "identification", 1.0, "Identifying the unit", "identifying",
       C::NothingWritten, C::NothingWritten, false},
      {UpdateStep::BootSector, "boot sector", 1.0, "Writing boot sector", "writing",
       C::ImagesIncomplete, C::ImagesIncomplete, false},
      {UpdateStep::FactoryCode, "factory code", 3.0,
       std::string("Writing factory code, revision ") + kCarriedRevision, "writing",
       C::ImagesIncomplete, C::ImagesIncomplete, false},
#ifdef UPDATER_TEST_EXTRA_STEP
      // Only in the test build that checks that every part follows this table: a step that no
      // UpdateStep name stands for, so that nothing but this row can know it.
      {static_cast<UpdateStep>(100), "test step", 4.0, "Testing the table", "testing",
       C::ImagesIncomplete, C::ImagesIncomplete, false},
#endif
      {UpdateStep::UserProgramSector, "user program sector", 2.0, "Clearing user program sector",
       "writing", C::ImagesIncomplete, C::ImagesIncomplete, false},
      {UpdateStep::WebPages, "web pages", 3.0, "Loading the standard web pages", "loading",
       C::ImagesIncomplete, C::ImagesIncomplete, false},
      {UpdateStep::Save, "save", 0.5, "Saving the new firmware", "saving", C::ImagesIncomplete,
       C::ImagesIncomplete, false},
      {UpdateStep::RebootAndRelink, "reboot and relink", 14.0, "Restarting the unit (up to 2 min)",
       "restarting", C::ValuesLost, C::ValuesLost, true},
      {UpdateStep::WriteBack, "write-back", 1.5, "Writing back the unit's values", "writing back",
       C::ValuesNotRestored, C::ValuesLost, true},
      {UpdateStep::SecondSave, "second save", 0.5, "Saving the unit's values", "saving",
       C::ValuesLost, C::ValuesLost, true},
      {UpdateStep::SecondRebootAndRelink, "second reboot and relink", 14.0,
       "Restarting the unit again (up to 2 min)", "restarting", C::NotVerified, C::NotVerified,
       true},
      {UpdateStep::Verification, "verification", 0.5, "Checking the unit", "checking",
       C::NotVerified, C::NotVerified, true},
  };
  return steps;
}

std::vector<StepDescription>::const_iterator Find(UpdateStep step) {
  const std::vector<StepDescription>& steps = Table();
  return std::find_if(steps.begin(), steps.end(),
                      [step](const StepDescription& d) { return d.step == step; });
}

double UpdateSeconds() {
  double total = 0;
  for (const StepDescription& step : Table())
    if (step.step != UpdateStep::Identification) total += step.expectedSeconds;
  return total;
}

}  // namespace

const std::vector<StepDescription>& UpdateSteps() {
  return Table();
}

const StepDescription& DescribeStep(UpdateStep step) {
  return *Find(step);
}

int StepNumber(UpdateStep step) {
  return static_cast<int>(Find(step) - Table().begin()) + 1;
}

const char* StepName(UpdateStep step) {
  return DescribeStep(step).name;
}

std::string StepText(UpdateStep step) {
  return "step " + std::to_string(StepNumber(step)) + " (" + StepName(step) + ")";
}

double StepShare(UpdateStep step) {
  if (step == UpdateStep::Identification) return 0;
  return DescribeStep(step).expectedSeconds / UpdateSeconds();
}

double ShareBefore(UpdateStep step) {
  double before = 0;
  for (const StepDescription& d : Table()) {
    if (d.step == step) break;
    before += StepShare(d.step);
  }
  return before;
}

double UpdateFraction(UpdateStep step, double secondsIntoStep) {
  const double expected = DescribeStep(step).expectedSeconds;
  const double done = expected > 0 ? std::clamp(secondsIntoStep / expected, 0.0, 1.0) : 1.0;
  return std::min(1.0, ShareBefore(step) + StepShare(step) * done);
}

std::string StepActivity(UpdateStep step) {
  const std::string& line = DescribeStep(step).terminalLine;
  return line.substr(0, line.find(" ("));
}

bool ValuesAtRiskFrom(UpdateStep step) {
  return DescribeStep(step).valuesAtRisk;
}
