#include "cli/TickingClock.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr double kTickSeconds = 0.25;
}

void TickingClock::pause(double seconds) {
  const auto start = std::chrono::steady_clock::now();
  const auto waited = [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // The whole wait is measured here; each slice is a wait of the clock itself.
  for (double left = seconds; left > 0; left = seconds - waited()) {
    clock_.pause(std::min(left, kTickSeconds));
    if (tick_) tick_(std::max(0.0, seconds - waited()));
  }
}
