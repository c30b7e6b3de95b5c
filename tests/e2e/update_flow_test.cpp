// The whole update through the real window and the network library, against a simulated unit
// on loopback: what an operator does and sees, and what the unit holds afterwards.
#include "ScaledClock.h"
#include "UpdateOnSimulatedUnit.h"
#include "update/ClosingAdvice.h"

namespace {

// Drives the real window by its button names and then compares two sides: the text the window
// shows and a snapshot of what the simulated unit holds. A test gives startUp the unit's state,
// finds and links it, and then runs the update through programFlash, whose argument answers the
// web page question. Faults are set after the link and before programFlash, so identification
// succeeds and the fault strikes the update itself. In a snapshot, running is the unit's live
// state and saved is what it has stored.
constexpr double kWaitScale = 0.05;

// How a failed update's closing line begins, for the unit's condition.
QString ClosingStart(UnitCondition condition) {
  // With no values given, the advice stops where a list of values to restore would begin. The
  // result is therefore a prefix for startsWith when values follow, and the whole closing line
  // when there are none, as with ImagesIncomplete.
  return QString::fromStdString(std::string(kUpdateFailed) + " " +
                                AdviceText(condition, {}, AdviceFor::Window));
}

const QStringList kSuccessLines{"The unit has been reprogrammed and ",
                                "the IDN string has been updated and verified.",
                                "You may now exit this program."};

// The serial number differs from the 1234567 of a default state, so a unit that fell back to its
// default could not pass for one whose number was kept.
sim::UnitState lockedUnitWithUserIdn() {
  sim::UnitState state;
  state.calLocked = true;
  state.userIdn = "Bench 4 gateway";
  state.serial = "7654321";
  return state;
}

class UpdateFlow : public UpdateOnSimulatedUnit {
 protected:
  ScaledClock clock{kWaitScale};
};

TEST_F(UpdateFlow, UnlockedUnitWithoutUserIdnIsUpdatedWithItsWebPages) {
  sim::UnitState before;
  startUp(before, clock);
  findAndLink();
  EXPECT_EQ(lines(progress()).first(), "Current firmware dated  180315 needs updating.");

  programFlash(QMessageBox::Yes);

  EXPECT_EQ(lines(progress()), kSuccessLines) << errorLine().toStdString();
  EXPECT_TRUE(serverResponse().endsWith("Mac Address = " + QString::fromStdString(before.mac)));
  const sim::UnitSnapshot after = unit->snapshot();
  EXPECT_EQ(after.saved.revision, "00.07");
  EXPECT_EQ(after.saved.firmwareDate, "180831");
  EXPECT_EQ(after.saved.serial, before.serial);
  EXPECT_EQ(after.saved.mac, before.mac);
  EXPECT_EQ(after.saved.userIdn, "");
  EXPECT_FALSE(after.saved.calLocked);
  EXPECT_EQ(after.webPages.size(), 9u);
  // One reboot follows the saving of the new images, the second follows the write-back of the
  // unit's own values.
  EXPECT_EQ(after.reboots, 2);
  // The whole list is compared, so an unexpected third question would fail here as well as a
  // changed order.
  EXPECT_EQ(answerer.titles, (QStringList{"WARNING!", "Load HTML Pages"}));
}

TEST_F(UpdateFlow, LockedUnitWithUserIdnKeepsItAndIsLockedAgain) {
  const sim::UnitState before = lockedUnitWithUserIdn();
  startUp(before, clock);
  findAndLink();

  programFlash(QMessageBox::No);

  EXPECT_EQ(lines(progress()), kSuccessLines) << errorLine().toStdString();
  EXPECT_TRUE(serverResponse().startsWith(QString::fromStdString(before.userIdn)));
  const sim::UnitSnapshot after = unit->snapshot();
  EXPECT_EQ(after.saved.revision, "00.07");
  EXPECT_EQ(after.saved.firmwareDate, "180831");
  EXPECT_EQ(after.saved.serial, before.serial);
  EXPECT_EQ(after.saved.mac, before.mac);
  EXPECT_EQ(after.saved.userIdn, before.userIdn);
  EXPECT_TRUE(after.saved.calLocked);
  EXPECT_FALSE(after.saved.calDate.empty());
  EXPECT_TRUE(after.webPages.empty());
}

TEST_F(UpdateFlow, ExitRestoresTheLockOfALockedUnit) {
  startUp(lockedUnitWithUserIdn(), clock);
  findAndLink();
  // Identification opens the lock in the running state; the test would prove nothing about Exit if
  // the lock were still closed here.
  EXPECT_FALSE(unit->snapshot().running.calLocked);  // opened for the update

  press("cmdExit");

  const sim::UnitSnapshot after = unit->snapshot();
  // Both states are checked: a lock closed in the running state but not saved would be open again
  // after the next power-up.
  EXPECT_TRUE(after.running.calLocked);
  EXPECT_TRUE(after.saved.calLocked);
  EXPECT_EQ(after.openLinks, 0u);
}

TEST_F(UpdateFlow, RefusedImageEndsTheUpdateWithItsErrorLine) {
  startUp({}, clock);
  findAndLink();
  // The 31 is the error the unit answers with, and it comes back in the error line below.
  unit->failFlashArea(100, 31);

  programFlash(QMessageBox::Yes);

  EXPECT_EQ(errorLine(),
            "Program space 0 Program Error 31.  M6210Relr7.bin file missing or not found");
  EXPECT_TRUE(errorVisible());
  EXPECT_EQ(lines(progress()), (QStringList{"Programming Factory Code Sector with revision 00.07",
                                            ClosingStart(UnitCondition::ImagesIncomplete)}));
  EXPECT_EQ(unit->snapshot().reboots, 0);
  // The web page question comes after the images, so a refused image ends the update before it is
  // asked, although a Yes was ready for it.
  EXPECT_EQ(answerer.titles, QStringList{"WARNING!"});
}

TEST_F(UpdateFlow, ConnectionDroppedMidFlashIsReportedWithoutHanging) {
  startUp({}, clock);
  findAndLink();
  unit->setDropTransferAfterBytes(1000);

  programFlash(QMessageBox::Yes);

  EXPECT_TRUE(errorLine().startsWith("Boot Block Program Error")) << errorLine().toStdString();
  EXPECT_TRUE(errorLine().endsWith(" File missing or not found"));
  // The transfer was cut after 1000 bytes, and the unit keeps no partial area under this key.
  EXPECT_EQ(unit->snapshot().flashAreas.count(-1), 0u);
}

TEST_F(UpdateFlow, FailedSaveStopsTheUpdateBeforeAnyReboot) {
  startUp({}, clock);
  findAndLink();
  unit->failOperation(sim::Operation::Commit, 17);

  programFlash(QMessageBox::No);

  EXPECT_EQ(errorLine(), "Device failed to save changes, Error 17");
  EXPECT_TRUE(errorVisible());
  EXPECT_FALSE(progress().contains("You may now exit this program.")) << progress().toStdString();
  EXPECT_EQ(unit->snapshot().reboots, 0);
}

TEST_F(UpdateFlow, FailedRebootCommandStopsTheUpdate) {
  startUp({}, clock);
  findAndLink();
  unit->failOperation(sim::Operation::Reboot, 17);

  programFlash(QMessageBox::No);

  EXPECT_EQ(errorLine(), "Device failed to reboot, Error 17");
  EXPECT_FALSE(progress().contains("You may now exit this program.")) << progress().toStdString();
}

TEST_F(UpdateFlow, UnitThatStaysAwayEndsInTheRelinkFailure) {
  startUp({}, clock);
  findAndLink();
  // The unit accepts the reboot command but does not come back, unlike the test above, where the
  // command itself is refused.
  unit->setRebootReturn(sim::RebootReturn::Never);

  programFlash(QMessageBox::No);

  const QStringList shown = lines(progress());
  EXPECT_TRUE(shown.contains("Unable to Find the UUT 11")) << progress().toStdString();
  EXPECT_TRUE(shown.contains("Trying default address"));
  // Guards the index below: with a single line, size() - 2 would be -1.
  ASSERT_GE(shown.size(), 2);
  EXPECT_EQ(shown[shown.size() - 2], "Unable to relink with the UUT 6");
  // The values the unit may have lost are named, to be restored by hand.
  EXPECT_TRUE(shown.last().startsWith(ClosingStart(UnitCondition::ValuesLost)));
  // These are the values read at identification, before the flash; the unit can no longer be asked
  // for them.
  EXPECT_TRUE(shown.last().endsWith("Serial number: 1234567; MAC address: 00-0D-3F-12-34-56."))
      << shown.last().toStdString();
  // The failed relink does not set the stage back: the session still knows that the images were
  // written.
  EXPECT_EQ(window->session().state.stage, UpdateStage::Flashed);
}

TEST_F(UpdateFlow, TwoUnitsAnsweringFallBackToTheDefaultAddress) {
  sim::UnitConfig otherConfig;
  otherConfig.bindAddress = "127.0.0.2";
  otherConfig.portmapperPort = 0;
  sim::UnitSimulator other(otherConfig);
  ASSERT_TRUE(other.start()) << other.lastError();
  startUp({}, clock);
  // Must follow startUp, which creates both the library and the unit named here. It replaces the
  // library's configuration with one in which two addresses answer.
  library->vxi11().setConfig(
      libraryConfig({{kFactoryDefaultAddress, unit.get()}, {"192.168.0.253", &other}}));

  // With two servers found, one has to be chosen before the link, so the steps are pressed one by
  // one here.
  press("cmdFindSrvrs");
  EXPECT_EQ(progress(), "FindServers:  2 servers found\r\nSelect a server and press Create Link");
  chooseServer(kFactoryDefaultAddress);
  press("cmdLink");
  programFlash(QMessageBox::No);

  const QStringList shown = lines(progress());
  EXPECT_EQ(shown.last(), "You may now exit this program.") << progress().toStdString();
  EXPECT_EQ(unit->snapshot().saved.revision, "00.07");
  // The unit that was not chosen must not be touched, even though it also answers when the window
  // looks for its unit after a reboot.
  EXPECT_EQ(other.snapshot().reboots, 0);
}

}  // namespace
