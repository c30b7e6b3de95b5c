#pragma once

// The unit's service program (interface name, MAC address, transfers, commit, reboot), one
// object per connection: a transfer belongs to the connection that began it.

#include <cstdint>
#include <optional>
#include <string>

#include "SharedUnit.h"
#include "vxi11/rpc.h"

namespace sim {

class ServiceProgram {
 public:
  explicit ServiceProgram(SharedUnit& unit) : unit_(unit) {}

  CallOutcome handle(const vxi11::rpc::Call& call, const std::uint8_t* message, std::size_t size);

 private:
  struct Transfer {
    std::int32_t target = 0;
    std::string name;
    std::uint32_t length = 0;
    vxi11::Bytes bytes;
    std::uint32_t crc = 0;  // CRC-32 of `bytes`, carried on as pieces arrive
  };

  CallOutcome transferBegin(const vxi11::rpc::Call& call, vxi11::XdrReader& args);
  vxi11::Bytes roomFor(std::uint32_t length);
  CallOutcome transferData(const vxi11::rpc::Call& call, vxi11::XdrReader& args);
  CallOutcome transferEnd(const vxi11::rpc::Call& call, vxi11::XdrReader& args);
  // Checks the finished transfer and stores it; the area or page stays as it was otherwise.
  std::int32_t finish(Transfer& transfer, std::uint32_t crc);
  CallOutcome Changed(CallOutcome outcome, const std::string& what);

  SharedUnit& unit_;
  std::optional<Transfer> transfer_;
};

}  // namespace sim
