// One whole update in a real X server with the real clock: what a person sees, at the pace the
// sequence keeps, with the window handling its events all the way through.
#include "PostedEventDelays.h"
#include "UpdateOnSimulatedUnit.h"
#include "core/SystemClock.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

class UpdateOnRealDisplay : public UpdateOnSimulatedUnit {
 protected:
  SystemClock clock;
};

TEST_F(UpdateOnRealDisplay, WholeUpdateRunsToTheSuccessLines) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  sim::UnitState before;
  before.calLocked = true;
  startUp(before, clock);
  findAndLink();
  PostedEventDelays delays(std::chrono::milliseconds(50));

  programFlash(QMessageBox::Yes);

  delays.stop();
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
