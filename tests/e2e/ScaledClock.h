#pragma once

#include "core/SystemClock.h"

#include <string>
#include <vector>

// The real clock with every wait shortened by a factor, so the whole update runs in seconds
// against a unit whose reboot is equally short. The requested waits are recorded.
class ScaledClock : public Clock {
 public:
  explicit ScaledClock(double factor) : factor_(factor) {}

  std::vector<double> requested;

  void pause(double seconds) override {
    requested.push_back(seconds);
    clock_.pause(seconds * factor_);
  }
  std::string dateText() override { return clock_.dateText(); }

 private:
  double factor_;
  SystemClock clock_;
};
