#pragma once

#include "core/UpdateSteps.h"

#include <string>
#include <vector>

// Records the steps an update reports, in order: "start boot sector", "end boot sector",
// "end save failed 4: Device failed to save changes, Error 4".
class RecordingObserver : public StepObserver {
 public:
  std::vector<std::string> events;

  void stepStarted(UpdateStep step) override {
    events.push_back(std::string("start ") + StepName(step));
  }
  void stepEnded(UpdateStep step, const StepOutcome& outcome) override {
    std::string event = std::string("end ") + StepName(step);
    if (!outcome.succeeded)
      event += " failed " + std::to_string(outcome.status) + ": " + outcome.errorLine;
    events.push_back(event);
  }
};
