#include "TextBytes.h"

namespace {
// U+2400 SYMBOL FOR NULL, in UTF-8.
constexpr char kNulStored[] = "\xe2\x90\x80";
}  // namespace

void AppendUtf8(const std::string& bytes, std::string& utf8) {
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code == 0) {
      utf8 += kNulStored;
    } else if (code < 0x80) {
      utf8 += c;
    } else {
      // Two bytes hold any value from 0x80 up: 0xE9 becomes 0xC3 0xA9, and the lead is only ever
      // 0xC2 or 0xC3.
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
}

std::string Utf8(const std::string& bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  AppendUtf8(bytes, utf8);
  return utf8;
}

void BytesFromUtf8(const char* utf8, std::size_t size, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < size; ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      bytes += static_cast<char>(lead);
    } else if ((lead & 0xE0) == 0xC0 && lead <= 0xC3 && i + 1 < size) {
      bytes += static_cast<char>(((lead & 0x1F) << 6) | (utf8[++i] & 0x3F));
    } else if (i + 2 < size && std::string(utf8 + i, 3) == kNulStored) {
      bytes += '\0';
      // The loop's own step passes the third byte.
      i += 2;
    } else if ((lead & 0xC0) != 0x80) {
      bytes += '?';  // the lead of a longer character; its continuation bytes are skipped
    }
  }
}
