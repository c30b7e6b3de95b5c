#pragma once

#include "core/Clock.h"

#include <chrono>
#include <functional>

// The real clock. Waits are measured on a monotonic clock, so a change of the time of day
// (daylight saving, an adjustment) neither ends them early nor stretches them.
class SystemClock : public Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Now = std::function<TimePoint()>;
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  // Sleep between two readings of the clock, so that a wait leaves the core to others.
  static constexpr std::chrono::milliseconds kPollIntervalMs{5};

  SystemClock();
  // For tests: the time source and the sleep between readings.
  SystemClock(Now now, Sleep sleep);

  void pause(double seconds) override;
  std::string dateText() override;
  double waitScale() const override { return scale_; }

 private:
  Now now_;
  Sleep sleep_;
  double scale_ = 1;  // 1 but in a test build told otherwise (UPDATER_TEST_TIME_SCALE)
};
