#pragma once

#include "core/Clock.h"

#include <string>
#include <vector>

// Waits return at once and are recorded in order.
class FakeClock : public Clock {
 public:
  std::vector<double> pauses;
  std::string date = "15.12.26";
  std::string time = "10:42:07";

  void pause(double seconds) override { pauses.push_back(seconds); }
  std::string dateText() override { return date; }
  std::string timeText() override { return time; }
};
