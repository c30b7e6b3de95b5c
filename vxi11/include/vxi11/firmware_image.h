#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "vxi11/xdr.h"

// The firmware image file: a 64-byte big-endian header (magic "6FWI", format version 1, area
// code, payload length, payload CRC-32, revision text, firmware date yymmdd, reserved zeros)
// followed by the payload.
namespace vxi11::image {

constexpr std::size_t kHeaderBytes = 64;
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kRevisionBytes = 16;
constexpr std::size_t kDateBytes = 8;

struct Header {
  std::int32_t area = 0;
  std::uint32_t payloadLength = 0;
  std::uint32_t payloadCrc = 0;
  std::string revision;  // without its NUL padding
  std::string date;      // yymmdd, without its NUL padding
};

enum class Check {
  Ok,
  TooShort,  // fewer bytes than a header
  BadMagic,
  BadVersion,
  UnknownArea,     // not -1, 100 or 101
  LengthMismatch,  // payload length differs from the bytes after the header
  CrcMismatch,
  BadTextField,  // revision or date not NUL-padded text, or reserved bytes not zero
  WrongArea,     // a valid image for another area than the one asked for
};

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);
inline std::uint32_t Crc32(const Bytes& bytes) {
  return Crc32(bytes.data(), bytes.size());
}

// Builds an image; nothing when the area is unknown or a text does not fit its field.
std::optional<Bytes> Build(std::int32_t area, const std::string& revision, const std::string& date,
                           const Bytes& payload);

// Checks a whole image file; `header` is filled when the header itself could be read.
Check Parse(const std::uint8_t* data, std::size_t size, Header& header);
inline Check Parse(const Bytes& bytes, Header& header) {
  return Parse(bytes.data(), bytes.size(), header);
}
// As Parse, and the image must be for `expectedArea`.
Check CheckForArea(const Bytes& bytes, std::int32_t expectedArea, Header& header);

bool IsFlashArea(std::int32_t area);
const char* Describe(Check check);

}  // namespace vxi11::image
