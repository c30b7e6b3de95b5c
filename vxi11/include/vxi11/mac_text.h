#pragma once

#include <cctype>
#include <cstddef>
#include <string>

// The unit's MAC address text: six two-digit hex numbers joined by '-' ("00-0D-3F-12-34-56"),
// hex digits in either case. Library and simulated unit both check it here.
namespace vxi11 {

constexpr std::size_t kMacTextLength = 17;

inline bool IsMacText(const std::string& text) {
  if (text.size() != kMacTextLength) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (i % 3 == 2 ? c != '-' : std::isxdigit(c) == 0) return false;
  }
  return true;
}

}  // namespace vxi11
