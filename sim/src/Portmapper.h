#pragma once

// The unit's own portmapper (version 2): NULL and GETPORT for the programs it serves.

#include <cstdint>

#include "vxi11/xdr.h"

namespace sim {

// The TCP ports of the programs the unit serves; 0 for a program not offered.
struct ProgramPorts {
  std::uint16_t core = 0;
  std::uint16_t abort = 0;
  std::uint16_t service = 0;
};

// The reply to one portmapper call message, empty when the message deserves none.
vxi11::Bytes AnswerPortmapperCall(const std::uint8_t* message, std::size_t size,
                                  const ProgramPorts& ports);

}  // namespace sim
