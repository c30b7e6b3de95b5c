// One whole update in a real X server with the real clock: what a person sees, at the pace the
// sequence keeps.
#include "UpdateOnSimulatedUnit.h"
#include "link/SystemClock.h"

#include <QGuiApplication>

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

  programFlash(QMessageBox::Yes);

  EXPECT_EQ(lines(progress()).last(), "You may now exit this program.")
      << progress().toStdString() << errorLine().toStdString();
  EXPECT_FALSE(errorVisible());
  const sim::UnitSnapshot after = unit->snapshot();
  EXPECT_EQ(after.saved.firmwareDate, "180831");
  EXPECT_EQ(after.saved.serial, before.serial);
  EXPECT_TRUE(after.saved.calLocked);
}

}  // namespace
