/*
 * Makes space-filled buffers, empty for negative lengths, and cuts text at NUL.
 */
#include "link/LibraryBuffers.h"

std::string BlankBuffer(int length) {
  return std::string(static_cast<std::size_t>(length < 0 ? 0 : length), ' ');
}

std::string TextUpToNul(const std::string& buffer) {
  return buffer.substr(0, buffer.find('\0'));
}
