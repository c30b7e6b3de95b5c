#pragma once

#include <cstdint>
#include <string>

#include "core_links.h"
#include "server_connection.h"
#include "vxi11/xdr.h"

namespace vxi11 {

// Writes, reads and the bus-status query on a device link of the core channel.
class CoreIo {
 public:
  CoreIo(ServerConnection& connection, CoreLinks& links) : conn_(connection), links_(links) {}

  std::int32_t write(std::int32_t linkId, std::int32_t flags, const std::string& data);
  std::int32_t read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                    std::int32_t& size, char termChar);
  // Reads one reply into `kept` (emptied first), which grows with the bytes that arrive: at
  // most `limit` of them are kept, the rest is drained.
  std::int32_t readReply(std::int32_t linkId, std::int32_t flags, std::size_t limit, char termChar,
                         std::string& kept);
  std::int32_t busStatus(std::int32_t linkId, std::int32_t selector, std::int32_t& status);

 private:
  std::int32_t writePiece(const CoreLinks::Link& link, std::int32_t flags, const std::string& data,
                          std::size_t offset, std::size_t piece, int ioLeftMs,
                          std::uint32_t& taken);

  ServerConnection& conn_;
  CoreLinks& links_;
  XdrWriter writeHead_;   // kept between writes, so that a write allocates no encoder
  std::string readKept_;  // likewise the reply gathered by a read
};

}  // namespace vxi11
