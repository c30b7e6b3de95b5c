#pragma once

// The VXI-11 core and abort channels of the simulated unit.

#include <cstdint>
#include <set>

#include "SharedUnit.h"
#include "vxi11/rpc.h"

namespace sim {

// Most links the unit holds at once over all its connections, and on one connection, so that
// one client cannot take them all.
constexpr std::size_t kMaxDeviceLinks = 16;
constexpr std::size_t kMaxLinksPerConnection = 4;
// Most bytes of one message waiting for its END.
constexpr std::size_t kMaxPendingMessageBytes = 1024 * 1024;

class CoreChannel {
 public:
  explicit CoreChannel(SharedUnit& unit) : unit_(unit) {}
  ~CoreChannel();  // a closed connection takes its links with it
  CoreChannel(const CoreChannel&) = delete;
  CoreChannel& operator=(const CoreChannel&) = delete;

  CallOutcome handle(const vxi11::rpc::Call& call, const std::uint8_t* message, std::size_t size);
  // A connection with a link stays open however long it is idle.
  bool holdsLinks() const { return !lids_.empty(); }

 private:
  vxi11::Bytes createLink(const vxi11::rpc::Call& call, vxi11::XdrReader& args);
  // `change`: the setting command the write ran, empty when it ran none.
  vxi11::Bytes deviceWrite(const vxi11::rpc::Call& call, vxi11::XdrReader& args,
                           std::string& change);
  vxi11::Bytes deviceRead(const vxi11::rpc::Call& call, vxi11::XdrReader& args);
  vxi11::Bytes deviceDocmd(const vxi11::rpc::Call& call, vxi11::XdrReader& args);
  vxi11::Bytes destroyLink(const vxi11::rpc::Call& call, vxi11::XdrReader& args);
  vxi11::Bytes deviceClear(const vxi11::rpc::Call& call, vxi11::XdrReader& args);
  // Caller holds unit_.mu.
  DeviceLink* ownLink(std::int32_t lid);

  SharedUnit& unit_;
  std::set<std::int32_t> lids_;  // links made on this connection
};

// The abort channel: device_abort succeeds for any live link, there is nothing to abort.
CallOutcome HandleAbortCall(SharedUnit& unit, const vxi11::rpc::Call& call,
                            const std::uint8_t* message, std::size_t size);

}  // namespace sim
