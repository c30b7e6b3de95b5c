#include "core/SystemClock.h"

#include <QDate>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using std::chrono::milliseconds;

// A time source that moves only when the wait sleeps.
struct SteppedTime {
  SystemClock::TimePoint now{};
  std::vector<milliseconds> sleeps;

  SystemClock clock() {
    return SystemClock([this] { return now; },
                       [this](milliseconds ms) {
                         sleeps.push_back(ms);
                         now += ms;
                       });
  }
};

TEST(SystemClock, WaitsAtLeastTheTimeAndSleepsBrieflyBetweenReadings) {
  for (double seconds : {0.3, 0.5, 1.0, 10.0, 0.0011}) {
    SteppedTime time;
    const auto start = time.now;
    time.clock().pause(seconds);

    const std::chrono::duration<double> waited = time.now - start;
    EXPECT_GE(waited.count(), seconds);
    EXPECT_LT(waited.count(), seconds + 0.005);
    for (milliseconds ms : time.sleeps) {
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

// The calibration date the unit gets is the same on every desktop: year, month and day.
TEST(SystemClock, DateTextIsTheIsoDate) {
  const QString before = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  const QString text = SystemClock().dateText();
  const QString after = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  EXPECT_TRUE(text == before || text == after) << text.toStdString();
}

}  // namespace
