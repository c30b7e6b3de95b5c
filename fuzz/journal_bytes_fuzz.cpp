// How the journal keeps the unit's bytes in a database's text and reads them back: any bytes
// come back as they went, and any stored text (whatever a database holds) reads as bytes
// without a fault.
#include "TextBytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string stored = Utf8(bytes);
  if (stored.find('\0') != std::string::npos) __builtin_trap();  // PostgreSQL takes no NUL
  std::string back;
  BytesFromUtf8(stored.data(), stored.size(), back);
  if (back != bytes) __builtin_trap();
  BytesFromUtf8(bytes.data(), bytes.size(), back);
  if (back.size() > bytes.size()) __builtin_trap();
  return 0;
}
