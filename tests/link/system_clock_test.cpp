/*
 * Tests the waits of SystemClock on a stepped time source, where they can be measured exactly,
 * then once in real time, and compares its date text with the C library's date.
 */
#include "core/SystemClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

// A time source that moves only when the wait sleeps.
struct SteppedTime {
  SystemClock::TimePoint now{};
  std::vector<milliseconds> sleeps;

  // Both functions capture this object, so it must stay in place while the clock is used.
  SystemClock clock() {
    return SystemClock([this] { return now; },
                       [this](milliseconds ms) {
                         sleeps.push_back(ms);
                         now += ms;
                       });
  }
};

TEST(SystemClock, WaitsAtLeastTheTimeAndSleepsBrieflyBetweenReadings) {
  // 0.0011 s is no whole number of milliseconds: a single 1 ms sleep would be too short, so the
  // wait has to round up to 2 ms.
  for (double seconds : {0.3, 0.5, 1.0, 10.0, 0.0011}) {
    SCOPED_TRACE(seconds);
    SteppedTime time;
    const auto start = time.now;
    time.clock().pause(seconds);

    const std::chrono::duration<double> waited = time.now - start;
    EXPECT_GE(waited.count(), seconds);
    EXPECT_LT(waited.count(), seconds + 0.005);
    for (milliseconds ms : time.sleeps) {
      // A sleep of 0 ms would not move the stepped time, and the wait would not end.
      EXPECT_GE(ms.count(), 1);
      EXPECT_LE(ms, SystemClock::kPollIntervalMs);
    }
  }
}

TEST(SystemClock, NoWaitForZeroNegativeOrNotANumber) {
  for (double seconds : {0.0, -1.0, std::nan("")}) {
    SteppedTime time;
    time.clock().pause(seconds);
    EXPECT_TRUE(time.sleeps.empty()) << seconds;
  }
}

TEST(SystemClock, RealWaitLastsAtLeastTheTime) {
  SystemClock clock;
  const auto start = std::chrono::steady_clock::now();
  clock.pause(0.05);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(50));
}

// Today's local date, read independently through the C library's broken-down time.
std::string LocalDate() {
  const std::time_t now = std::time(nullptr);
  // localtime returns a pointer to shared storage, so the value is copied at once.
  const std::tm local = *std::localtime(&now);
  const int year = local.tm_year + 1900;
  const int month = local.tm_mon + 1;
  const int day = local.tm_mday;
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return std::to_string(year) + "-" + two(month) + "-" + two(day);
}

// The calibration date the unit gets is the same on every desktop: year, month and day.
TEST(SystemClock, DateTextIsTheIsoDate) {
  // The date is read on both sides of the call, so the test also holds when midnight passes in
  // between.
  const std::string before = LocalDate();
  const std::string text = SystemClock().dateText();
  const std::string after = LocalDate();
  EXPECT_TRUE(text == before || text == after) << text;
}

}  // namespace
