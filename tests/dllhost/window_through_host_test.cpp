// The whole update through the real window once by the maker's library's path: the 32-bit
// host under wine with our stand-in VXI-11.dll, against a simulated unit on loopback that the
// stand-in reaches by a route. The window's title names the library.
#include "ScaledClock.h"
#include "UpdateOnSimulatedUnit.h"
#include "link/DllHostLibrary.h"

#include <QTemporaryDir>

#include <cstdlib>

namespace {

class WindowThroughHost : public UpdateOnSimulatedUnit {
 protected:
  InterfaceLibrary& libraryForWindow(NetworkLibrary&) override {
    // The host's wine prefix in a folder of the test's own.
    setenv("XDG_CACHE_HOME", cache.path().toUtf8().constData(), 1);
    setenv("UPDATER_DLL_HOST", DLLHOST_DIR "/vxi11-dll-host.exe", 1);
    const std::string route = std::string(kFactoryDefaultAddress) + "=" + unit->bindAddress() +
                              ":" + std::to_string(unit->portmapperPort());
    setenv("STANDIN_VXI11_ROUTE", route.c_str(), 1);
    DllHostCommand command;
    std::string problem;
    if (FindDllHost(DLLHOST_DIR "/stand-in/VXI-11.dll", filesFolder, command, problem))
      host = DllHostLibrary::Start(std::move(command), problem);
    startProblem = problem;
    return host ? static_cast<InterfaceLibrary&>(*host) : *library;
  }

  // The host first; then its wine server and the helpers wine started in the test's prefix,
  // which end a few seconds after it, before the prefix goes.
  ~WindowThroughHost() override {
    host.reset();
    const std::string wait = "WINEPREFIX='" + cache.path().toStdString() +
                             "/vxi11-updater/wine-prefix' wineserver --wait";
    EXPECT_EQ(std::system(wait.c_str()), 0);
  }

  QTemporaryDir cache;
  std::unique_ptr<DllHostLibrary> host;
  std::string startProblem;
  ScaledClock clock{0.05};
};

TEST_F(WindowThroughHost, LockedUnitIsUpdatedAndVerified) {
  sim::UnitState before;
  before.calLocked = true;
  before.userIdn = "Bench 4 gateway";
  before.serial = "7654321";
  startUp(before, clock);
  ASSERT_NE(host, nullptr) << startProblem;
  findAndLink();

  programFlash(QMessageBox::Yes);

  EXPECT_EQ(lines(progress()), (QStringList{"The unit has been reprogrammed and ",
                                            "the IDN string has been updated and verified.",
                                            "You may now exit this program."}))
      << errorLine().toStdString();
  const sim::UnitSnapshot after = unit->snapshot();
  EXPECT_EQ(after.saved.revision, "00.07");
  EXPECT_EQ(after.saved.serial, before.serial);
  EXPECT_EQ(after.saved.mac, before.mac);
  EXPECT_EQ(after.saved.userIdn, before.userIdn);
  EXPECT_TRUE(after.saved.calLocked);
  EXPECT_EQ(after.webPages.size(), 9u);
  EXPECT_EQ(after.reboots, 2);
}

}  // namespace
