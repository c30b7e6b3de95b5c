#include "core/UpdateSteps.h"

#include <algorithm>

namespace {
// The reboot steps hold the update's fixed waits: 10 s for the unit to go down and come back,
// 2 s after the search, 1 s after the relink.
const std::vector<StepDescription> kSteps{
    {UpdateStep::Identification, "identification", 1.0},
    {UpdateStep::BootSector, "boot sector", 1.0},
    {UpdateStep::FactoryCode, "factory code", 3.0},
    {UpdateStep::UserProgramSector, "user program sector", 2.0},
    {UpdateStep::WebPages, "web pages", 3.0},
    {UpdateStep::Save, "save", 0.5},
    {UpdateStep::RebootAndRelink, "reboot and relink", 14.0},
    {UpdateStep::WriteBack, "write-back", 1.5},
    {UpdateStep::SecondSave, "second save", 0.5},
    {UpdateStep::SecondRebootAndRelink, "second reboot and relink", 14.0},
    {UpdateStep::Verification, "verification", 0.5},
};

double UpdateSeconds() {
  double total = 0;
  for (const StepDescription& step : kSteps)
    if (step.step != UpdateStep::Identification) total += step.expectedSeconds;
  return total;
}

const StepDescription& Describe(UpdateStep step) {
  return *std::find_if(kSteps.begin(), kSteps.end(),
                       [step](const StepDescription& d) { return d.step == step; });
}
}  // namespace

const std::vector<StepDescription>& UpdateSteps() {
  return kSteps;
}

const char* StepName(UpdateStep step) {
  return Describe(step).name;
}

double StepShare(UpdateStep step) {
  if (step == UpdateStep::Identification) return 0;
  return Describe(step).expectedSeconds / UpdateSeconds();
}

double ShareBefore(UpdateStep step) {
  double before = 0;
  for (const StepDescription& d : kSteps) {
    if (d.step == step) break;
    before += StepShare(d.step);
  }
  return before;
}

bool ValuesAtRiskFrom(UpdateStep step) {
  return step >= UpdateStep::RebootAndRelink;
}
