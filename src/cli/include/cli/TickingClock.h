#pragma once

#include "core/Clock.h"

#include <functional>
#include <string>

// The system clock, with a tick about four times a second during every wait, so that the
// terminal's progress bar shows the time going on while the unit reboots.
class TickingClock : public Clock {
 public:
  TickingClock(Clock& clock, std::function<void()> tick) : clock_(clock), tick_(std::move(tick)) {}

  void pause(double seconds) override;
  std::string dateText() override { return clock_.dateText(); }

 private:
  Clock& clock_;
  std::function<void()> tick_;
};
