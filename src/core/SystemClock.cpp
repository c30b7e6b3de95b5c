#include "core/SystemClock.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <utility>

namespace {
// How many times faster the waits run. Only a build made for the tests reads it from the
// environment, so that the process tests run a whole update in seconds; every other build
// waits exactly the update's times (a build with it is never packaged, see the root CMake file).
double WaitScale() {
#ifdef UPDATER_TEST_TIME_SCALE
  const char* text = std::getenv("UPDATER_TEST_TIME_SCALE");
  if (text == nullptr) return 1;
  char* end = nullptr;
  const double scale = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(scale >= 1 && scale <= 1000)) return 1;
  return scale;
#else
  return 1;
#endif
}
}  // namespace

SystemClock::SystemClock()
    : SystemClock([] { return std::chrono::steady_clock::now(); },
                  [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }) {
  scale_ = WaitScale();
}

SystemClock::SystemClock(Now now, Sleep sleep) : now_(std::move(now)), sleep_(std::move(sleep)) {}

void SystemClock::pause(double seconds) {
  // Also catches NaN, which no elapsed time would ever reach.
  if (!(seconds > 0)) return;
  const auto wanted = std::chrono::duration<double>(seconds / scale_);
  const TimePoint start = now_();
  for (;;) {
    const auto elapsed = std::chrono::duration<double>(now_() - start);
    if (elapsed >= wanted) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wanted - elapsed);
    sleep_(std::clamp(left, std::chrono::milliseconds{1}, kPollIntervalMs));
  }
}

namespace {
std::string LocalTimeFormatted(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, format, &local);
  return text;
}
}  // namespace

std::string Clock::LocalTimeText() {
  return LocalTimeFormatted("%H:%M:%S");
}

// One form whatever the desktop's regional settings: "2026-12-16", never "16/12/26" here
// and "12/16/26" on the next machine.
std::string SystemClock::dateText() {
  return LocalTimeFormatted("%Y-%m-%d");
}
