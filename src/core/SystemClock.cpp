#include "core/SystemClock.h"

#include <algorithm>
#include <ctime>
#include <thread>
#include <utility>

SystemClock::SystemClock()
    : SystemClock([] { return std::chrono::steady_clock::now(); },
                  [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }) {}

SystemClock::SystemClock(Now now, Sleep sleep) : now_(std::move(now)), sleep_(std::move(sleep)) {}

void SystemClock::pause(double seconds) {
  // Also catches NaN, which no elapsed time would ever reach.
  if (!(seconds > 0)) return;
  const auto wanted = std::chrono::duration<double>(seconds);
  const TimePoint start = now_();
  for (;;) {
    const auto elapsed = std::chrono::duration<double>(now_() - start);
    if (elapsed >= wanted) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wanted - elapsed);
    sleep_(std::clamp(left, std::chrono::milliseconds{1}, kPollIntervalMs));
  }
}

// One form whatever the desktop's regional settings: "2026-12-16", never "16/12/26" here
// and "12/16/26" on the next machine.
std::string SystemClock::dateText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}
