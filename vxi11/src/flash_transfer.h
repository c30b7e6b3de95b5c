#pragma once

#include <cstdint>
#include <string>

#include "server_connection.h"
#include "unit_service.h"

namespace vxi11 {

// Image files and web pages sent to the unit's service program: each file is read and checked
// before anything is sent, then goes over in pieces with its CRC-32.
class FlashTransfer {
 public:
  FlashTransfer(ServerConnection& connection, UnitService& service)
      : conn_(connection), service_(service) {}

  std::int32_t flashFile(std::int32_t area, const std::string& fileName);
  // The names of a ':'-separated list up to its first NUL.
  std::int32_t flashPages(const std::string& pageList);

 private:
  std::string pathOf(const std::string& name) const;
  std::int32_t readFile(const std::string& name, Bytes& out) const;
  // `crc` is the CRC-32 of all of `bytes`.
  std::int32_t transfer(std::int32_t target, const std::string& name, const Bytes& bytes,
                        std::uint32_t crc);
  std::int32_t sendPieces(const Bytes& bytes, int timeoutMs);

  ServerConnection& conn_;
  UnitService& service_;
};

}  // namespace vxi11
