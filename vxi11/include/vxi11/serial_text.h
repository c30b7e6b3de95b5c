#pragma once

#include <cstddef>
#include <string>

// The unit's serial number text as its identification string carries it: one to seven
// characters of the serial field, read back as they were written. A space, a comma (the
// field's end) or a semicolon (the next command) would read back as something else or send
// more than the number, so none of them belongs to it. The simulated unit refuses any other
// text, and the updater writes no other.
namespace vxi11 {

constexpr std::size_t kSerialTextMaxLength = 7;

inline bool IsSerialText(const std::string& text) {
  if (text.empty() || text.size() > kSerialTextMaxLength) return false;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c >= 0x7f || c == ',' || c == ';') return false;
  }
  return true;
}

}  // namespace vxi11
