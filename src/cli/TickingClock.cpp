#include "cli/TickingClock.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {
constexpr double kTickSeconds = 0.25;
}

void TickingClock::pause(double seconds) {
  QElapsedTimer waited;
  waited.start();
  // The whole wait is measured here; each slice is a wait of the clock itself.
  for (double left = seconds; left > 0; left = seconds - waited.nsecsElapsed() / 1e9) {
    clock_.pause(std::min(left, kTickSeconds));
    if (tick_) tick_();
  }
}
