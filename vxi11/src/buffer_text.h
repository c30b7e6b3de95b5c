#pragma once

#include <algorithm>
#include <string>

namespace vxi11 {

// Copies `text` to the start of `buffer`, NUL-closed when there is room; the rest stays.
// The caller has checked that it fits.
inline void PutText(std::string& buffer, const std::string& text) {
  std::copy(text.begin(), text.end(), buffer.begin());
  if (text.size() < buffer.size()) buffer[text.size()] = '\0';
}

// Cut to fit: at most size-1 characters and the NUL.
inline void PutTextCut(std::string& buffer, const std::string& text) {
  if (buffer.empty()) return;
  PutText(buffer, text.substr(0, buffer.size() - 1));
}

}  // namespace vxi11
