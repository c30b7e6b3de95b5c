#pragma once

#include "core/Clock.h"

#include <vector>

// Waits return at once and are recorded in order.
class FakeClock : public Clock {
 public:
  std::vector<double> pauses;
  QString date = QStringLiteral("15.12.26");

  void pause(double seconds) override { pauses.push_back(seconds); }
  QString dateText() override { return date; }
};
