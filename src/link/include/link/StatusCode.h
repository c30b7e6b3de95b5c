#pragma once

#include <cstdint>

// The status a step keeps from a 32-bit library result: its low 16 bits read as a signed
// number (0x00010005 gives 5, 0xFFFF gives -1).
inline std::int16_t LowWord(std::int32_t result) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(result)));
}

// Statuses the procedures tell apart (the interface library's own, vxi11/Result.h).
// The unit offers no service program: a standard VXI-11 unit, as a real 6210 is to our library.
inline constexpr std::int16_t kStatusNoServiceProgram = -28;
// The maker's library in its host process did not answer in time, or its host ended.
inline constexpr std::int16_t kStatusLibraryNoAnswer = -29;
inline constexpr std::int16_t kStatusLibraryHostEnded = -30;
