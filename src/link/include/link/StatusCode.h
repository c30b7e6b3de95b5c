#pragma once

#include <cstdint>

// The status a step keeps from a 32-bit library result: its low 16 bits read as a signed
// number (0x00010005 gives 5, 0xFFFF gives -1).
inline std::int16_t LowWord(std::int32_t result) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(result)));
}
