// One whole update in a real X server with the real clock: what a person sees, at the pace the
// sequence keeps, with the window handling its events all the way through, and what it shows
// changing at least every 2 s, in the unit's reboots too.
#include "PostedEventDelays.h"
#include "UpdateOnSimulatedUnit.h"
#include "core/SystemClock.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

class UpdateOnRealDisplay : public UpdateOnSimulatedUnit {
 protected:
  SystemClock clock;
};

// Pictures of the window every half second; the longest time the picture stayed the same.
class StillPictures {
 public:
  explicit StillPictures(QWidget& window) : window_(window) {
    timer_.setInterval(500);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    since_.start();
    timer_.start();
  }
  qint64 longestStillMs() const { return longest_; }

 private:
  void look() {
    const QImage picture = window_.grab().toImage();
    if (picture != last_) {
      last_ = picture;
      since_.restart();
    }
    longest_ = std::max(longest_, since_.elapsed());
  }
  QWidget& window_;
  QTimer timer_;
  QElapsedTimer since_;
  QImage last_;
  qint64 longest_ = 0;
};

TEST_F(UpdateOnRealDisplay, WholeUpdateRunsToTheSuccessLines) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  sim::UnitState before;
  before.calLocked = true;
  startUp(before, clock);
  findAndLink();
  PostedEventDelays delays(std::chrono::milliseconds(50));
  StillPictures pictures(*window);

  programFlash(QMessageBox::Yes);

  delays.stop();
  // The bar counts the reboots' seconds down: the window never looks frozen for long.
  std::printf("the window's picture stayed the same for at most %lld ms\n",
              static_cast<long long>(pictures.longestStillMs()));
  EXPECT_LE(pictures.longestStillMs(), 2000);
  std::printf("%d events posted every 50 ms during the update, longest wait %lld ms\n",
              delays.posted(), static_cast<long long>(delays.longest().count()));
  EXPECT_LE(delays.longest(), std::chrono::milliseconds(250));

  EXPECT_EQ(lines(progress()).last(), "You may now exit this program.")
      << progress().toStdString() << errorLine().toStdString();
  EXPECT_FALSE(errorVisible());
  const sim::UnitSnapshot after = unit->snapshot();
  EXPECT_EQ(after.saved.firmwareDate, "180831");
  EXPECT_EQ(after.saved.serial, before.serial);
  EXPECT_TRUE(after.saved.calLocked);
}

}  // namespace
