/*
 * Starts a simulated unit, a scratch folder and a library before each test and takes them down
 * afterwards. The unit starts first because its free port, known only then, goes into the
 * library's configuration, as does the folder's path. Tests call Link() to fill the two link ids
 * before they use Query(), and put files where the library looks for them with WriteFile() and
 * WriteImage().
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "ScratchFolder.h"
#include "sim/UnitSimulator.h"
#include "vxi11/Library.h"
#include "vxi11/firmware_image.h"

// One simulated unit on loopback with an ephemeral portmapper port, a library configured to
// reach it with short time-outs, and a scratch folder for image and page files.
class SimulatedUnitFixture : public ::testing::Test {
 protected:
  static constexpr int kIoTimeoutMs = 800;
  static constexpr int kCallMarginMs = 300;

  void SetUp() override {
    sim::UnitConfig unitConfig;
    unitConfig.bindAddress = "127.0.0.1";
    unitConfig.portmapperPort = 0;
    unitConfig.rebootSilentMs = 300;
    unit_ = std::make_unique<sim::UnitSimulator>(unitConfig);
    ASSERT_TRUE(unit_->start()) << unit_->lastError();

    scratch_ = std::make_unique<ScratchFolder>("vxi11-lib-test");
    ASSERT_TRUE(scratch_->valid());
    folder_ = scratch_->path();

    vxi11::Config config;
    config.discoveryTargets = {"127.0.0.1"};
    config.discoveryPort = unit_->portmapperPort();
    config.discoverySilenceMs = 200;
    config.discoveryMaxMs = 1000;
    config.portmapperPort = unit_->portmapperPort();
    config.connectTimeoutMs = 1000;
    config.ioTimeoutMs = kIoTimeoutMs;
    config.callMarginMs = kCallMarginMs;
    config.flashTimeoutMs = 3000;
    config.shutdownTimeoutMs = 300;
    config.fileFolder = folder_;
    library_ = std::make_unique<vxi11::Library>(config);
  }

  void TearDown() override {
    // GoogleTest calls TearDown() even after a fatal failure in SetUp(). unit_ is set before the
    // first assertion there; library_ and scratch_ may still be null, which reset() accepts.
    library_.reset();
    unit_->stop();
    scratch_.reset();
  }

  // Opens the interface link and the device link "inst0".
  void Link(const std::string& address = "127.0.0.1") {
    ASSERT_EQ(library_->create_link(address, 0, 0, 0, interfaceLink_), 0);
    ASSERT_EQ(library_->create_link("inst0", 0, 0, 0, deviceLink_), 0);
  }

  // Sends a command the way the updater does and reads a 100-character reply.
  std::int32_t Query(const std::string& command, std::string& reply) {
    // Flag 8 is VXI-11's END, and 128 in the read below says that a termination character is
    // given.
    std::int32_t result = library_->device_write(deviceLink_, 8, command + "\n");
    if (result != 0) return result;
    std::string buffer(100, ' ');
    std::int32_t size = 100;
    result = library_->device_read(deviceLink_, 128, buffer, size, '\n');
    // size went in as the room and comes back as the number of bytes read: for "0\n" it is 2, and
    // the 98 blanks behind are cut off. On failure reply keeps its old value.
    if (result == 0) reply = buffer.substr(0, static_cast<std::size_t>(size));
    return result;
  }

  void WriteFile(const std::string& name, const vxi11::Bytes& bytes) {
    std::ofstream file(folder_ + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  void WriteImage(const std::string& name, std::int32_t area, std::size_t payloadBytes = 70000,
                  const std::string& revision = "00.07", const std::string& date = "180831") {
    vxi11::Bytes payload(payloadBytes);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
    // Build() gives an empty result for an unknown area or overlong texts, so callers must pass
    // values that it accepts.
    WriteFile(name, *vxi11::image::Build(area, revision, date, payload));
  }

  std::unique_ptr<sim::UnitSimulator> unit_;
  std::unique_ptr<vxi11::Library> library_;
  std::unique_ptr<ScratchFolder> scratch_;
  std::string folder_;
  std::int32_t interfaceLink_ = 0;
  std::int32_t deviceLink_ = 0;
};
