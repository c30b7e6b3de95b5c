/*
 * Starts a fresh UnitSimulator before a test and wraps the VXI-11 calls made to it. A test opens a
 * client with core() or service(), gets a link id from createLink and passes it to write, read or
 * query. Error fields are preset to -1000, so a call without a decoded reply is not taken for
 * success, which is 0.
 */
#pragma once

// A simulated unit on an ephemeral loopback portmapper port, and short ways to talk to it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WireClient.h"
#include "sim/UnitSimulator.h"
#include "vxi11/protocol.h"

namespace sim::test {

class SimulatorFixture : public ::testing::Test {
 protected:
  static constexpr int kSilentMs = 300;

  void SetUp() override { startUnit(UnitConfig{}); }

  // Also restarts the unit within a test. The old one is destroyed before the new one starts, and
  // the port and silent time are overwritten whatever the caller's config says. Clients opened
  // earlier still belong to the old unit.
  void startUnit(UnitConfig config) {
    unit_.reset();
    config.portmapperPort = 0;
    config.rebootSilentMs = kSilentMs;
    unit_ = std::make_unique<UnitSimulator>(config);
    ASSERT_TRUE(unit_->start()) << unit_->lastError();
  }

  // A call opens a new connection to the unit's current port, so keep the client for as long as
  // its link is needed.
  WireClient core() { return WireClient("127.0.0.1", unit_->corePort()); }
  WireClient service() { return WireClient("127.0.0.1", unit_->servicePort()); }

  static vxi11::Create_LinkResp createLink(WireClient& c, const std::string& device = "inst0") {
    vxi11::Create_LinkParms parms;
    parms.clientId = 7;
    parms.device = device;
    vxi11::Create_LinkResp resp;
    resp.error = -1000;
    // The returned bool is not used; a failure shows as the preset -1000.
    c.call(vxi11::core::kProgram, vxi11::core::kVersion, vxi11::core::kProcCreateLink,
           vxi11::EncodeToBytes(parms), resp);
    return resp;
  }

  static vxi11::Device_WriteResp write(WireClient& c, std::int32_t lid, const std::string& data,
                                       std::int32_t flags = vxi11::core::kFlagEnd) {
    vxi11::Device_WriteParms parms;
    parms.lid = lid;
    parms.io_timeout = 1000;
    parms.flags = flags;
    parms.data = data;
    vxi11::Device_WriteResp resp;
    resp.error = -1000;
    c.call(vxi11::core::kProgram, vxi11::core::kVersion, vxi11::core::kProcDeviceWrite,
           vxi11::EncodeToBytes(parms), resp);
    return resp;
  }

  static vxi11::Device_ReadResp read(WireClient& c, std::int32_t lid,
                                     std::uint32_t requestSize = 100,
                                     std::int32_t flags = vxi11::core::kFlagTermCharSet) {
    vxi11::Device_ReadParms parms;
    parms.lid = lid;
    parms.requestSize = requestSize;
    parms.io_timeout = 1000;
    parms.flags = flags;
    // Takes effect through the default flag kFlagTermCharSet, which lets the read end at a
    // newline.
    parms.termChar = '\n';
    vxi11::Device_ReadResp resp;
    resp.error = -1000;
    c.call(vxi11::core::kProgram, vxi11::core::kVersion, vxi11::core::kProcDeviceRead,
           vxi11::EncodeToBytes(parms), resp);
    return resp;
  }

  // A command and, for a query, its whole answer (read until END).
  static std::string query(WireClient& c, std::int32_t lid, const std::string& command) {
    // Failures come back as text in angle brackets, so a comparison with the expected answer fails
    // and shows the reason. The single read asks for 100 bytes, the default.
    if (write(c, lid, command + "\n").error != 0) return "<write failed>";
    const auto resp = read(c, lid);
    return resp.error == 0 ? resp.data : "<read error " + std::to_string(resp.error) + ">";
  }

  template <typename Parms>
  static std::int32_t serviceCall(WireClient& c, std::uint32_t proc, const Parms& parms) {
    vxi11::ServiceResult result;
    result.error = -1000;
    c.call(vxi11::service::kProgram, vxi11::service::kVersion, proc, vxi11::EncodeToBytes(parms),
           result);
    return result.error;
  }
  // For procedures without parameters: the argument bytes are empty.
  static std::int32_t serviceCall(WireClient& c, std::uint32_t proc) {
    vxi11::ServiceResult result;
    result.error = -1000;
    c.call(vxi11::service::kProgram, vxi11::service::kVersion, proc, {}, result);
    return result.error;
  }

  std::unique_ptr<UnitSimulator> unit_;
};

}  // namespace sim::test
