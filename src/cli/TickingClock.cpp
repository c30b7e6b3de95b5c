#include "cli/TickingClock.h"

#include <algorithm>

namespace {
constexpr double kTickSeconds = 0.25;
}

void TickingClock::pause(double seconds) {
  // The wait is counted in the clock's own slices, so that a clock whose waits are shortened
  // (the tests' time scale) shortens this one too, and the seconds left count down on its scale.
  for (double left = seconds; left > 0;) {
    const double slice = std::min(left, kTickSeconds);
    clock_.pause(slice);
    left -= slice;
    if (tick_) tick_(std::max(0.0, left));
  }
}
