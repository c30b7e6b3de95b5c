// The maker's library's path as it runs on Windows: the 32-bit host started as it is (no wine
// in between, the test itself runs as a Windows program), with our stand-in VXI-11.dll, against
// a simulated unit in the test that the stand-in reaches by a route.
#include "link/DllHostLibrary.h"
#include "sim/UnitSimulator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr char kAddress[] = "192.168.0.254";

class DllHostOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::UnitConfig config;
    config.bindAddress = "127.0.0.1";
    config.portmapperPort = 0;
    unit = std::make_unique<sim::UnitSimulator>(config);
    ASSERT_TRUE(unit->start()) << unit->lastError();
    const std::string route =
        std::string(kAddress) + "=127.0.0.1:" + std::to_string(unit->portmapperPort());
    _putenv_s("STANDIN_VXI11_ROUTE", route.c_str());
    _putenv_s("UPDATER_DLL_HOST", HOST_PROGRAM);
  }
  void TearDown() override {
    _putenv_s("STANDIN_VXI11_HANG_IN", "");
    if (unit) unit->stop();
  }

  std::unique_ptr<DllHostLibrary> start(const char* library, std::string& problem) {
    DllHostCommand command;
    if (!FindDllHost(library, std::string(), command, problem)) return nullptr;
    command.callTimeoutMs = 2000;
    return DllHostLibrary::Start(std::move(command), problem);
  }

  std::unique_ptr<sim::UnitSimulator> unit;
};

TEST_F(DllHostOnWindows, AQueryThroughTheHostReachesTheUnit) {
  std::string problem;
  const std::unique_ptr<DllHostLibrary> library = start(STAND_IN, problem);
  ASSERT_NE(library, nullptr) << problem;
  EXPECT_FALSE(library->command().underWine);
  std::int32_t connection = 0, link = 0;
  ASSERT_EQ(library->create_link(kAddress, 0, 0, 0, connection), 0);
  ASSERT_EQ(library->create_link("inst0", 0, 0, 0, link), 0);
  ASSERT_EQ(library->device_write(link, 8, "DIAG:IDN?\n"), 0);
  std::string reply(100, ' ');
  std::int32_t size = 100;
  ASSERT_EQ(library->device_read(link, 128, reply, size, '\n'), 0);
  EXPECT_EQ(reply.substr(0, 26), "Vantrel Electronics, 6210,");
  EXPECT_EQ(reply.size(), 100u);
  std::string mac(17, ' ');
  ASSERT_EQ(library->mac_address(0, mac), 0);
  EXPECT_EQ(mac, unit->snapshot().running.mac);
  EXPECT_EQ(library->disconnectEth488(), 0);
}

TEST_F(DllHostOnWindows, ALibraryWithoutAnExportIsRefused) {
  std::string problem;
  EXPECT_EQ(start(STAND_IN_WITHOUT_REBOOT, problem), nullptr);
  EXPECT_NE(problem.find("has no export _reboot@0"), std::string::npos) << problem;
}

TEST_F(DllHostOnWindows, ACallThatNeverReturnsEndsAtItsTimeOutAndTheNextCallWorks) {
  _putenv_s("STANDIN_VXI11_HANG_IN", "_commit_config@0");
  std::string problem;
  const std::unique_ptr<DllHostLibrary> library = start(STAND_IN, problem);
  ASSERT_NE(library, nullptr) << problem;
  EXPECT_EQ(library->commit_config(), -29);
  EXPECT_EQ(library->hostId(), 0);
  std::int32_t connection = 0;
  EXPECT_EQ(library->create_link(kAddress, 0, 0, 0, connection), 0);
}

}  // namespace
