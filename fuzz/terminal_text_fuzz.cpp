// The terminal filter on arbitrary bytes: what it gives is UTF-8 that holds no control
// character a terminal would act on, whatever came in, and a cut stays within its width.
#include "core/TerminalText.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
// Traps on a byte or character a terminal acts on, or on bytes that are no UTF-8.
void CheckShown(const std::string& shown) {
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    if (byte < 0x20 || byte == 0x7F) __builtin_trap();
    if (byte < 0x80) continue;
    std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > shown.size()) __builtin_trap();
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(shown[i + k]) & 0xC0) != 0x80) __builtin_trap();
    if (byte == 0xC2 && static_cast<unsigned char>(shown[i + 1]) < 0xA0) __builtin_trap();
    i += length - 1;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string fromBytes = TerminalText(bytes);
  const std::string fromUtf8 = TerminalTextOfUtf8(bytes);
  CheckShown(fromBytes);
  CheckShown(fromUtf8);
  const std::size_t width = size % 64;
  const std::string cut = CutToWidth(fromUtf8, width);
  if (CharacterCount(cut) > width && CharacterCount(fromUtf8) > width) __builtin_trap();
  CheckShown(cut);
  return 0;
}
