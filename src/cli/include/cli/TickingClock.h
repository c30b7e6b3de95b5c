#pragma once

#include "core/Clock.h"

#include <functional>
#include <string>

// The system clock, with a tick about four times a second during every wait, given the wait's
// seconds left (0 once it is over), so that the terminal's progress bar shows the time going on
// while the unit reboots.
class TickingClock : public Clock {
 public:
  using Tick = std::function<void(double secondsLeft)>;
  TickingClock(Clock& clock, Tick tick) : clock_(clock), tick_(std::move(tick)) {}

  void pause(double seconds) override;
  std::string dateText() override { return clock_.dateText(); }
  std::string timeText() override { return clock_.timeText(); }
  double waitScale() const override { return clock_.waitScale(); }

 private:
  Clock& clock_;
  Tick tick_;
};
