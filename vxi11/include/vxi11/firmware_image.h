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
// Carries a CRC-32 on over more bytes: Crc32Update(Crc32(a), b) is the CRC-32 of a then b.
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size);
// The CRC-32 of a then b from the CRC-32 of each and b's length, without walking the bytes.
std::uint32_t Crc32Combine(std::uint32_t crcA, std::uint32_t crcB, std::size_t lengthB);
// The CRC-32 of a whole image file that Parse found valid, from its header's payload CRC: only
// the header is walked.
std::uint32_t FileCrc32(const Bytes& bytes, const Header& header);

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
// As CheckForArea, with the CRC-32 of the whole file already known (a receiver keeps it as the
// bytes arrive): the payload's CRC follows from it, so the payload is not walked again.
Check CheckForArea(const Bytes& bytes, std::int32_t expectedArea, Header& header,
                   std::uint32_t fileCrc);

bool IsFlashArea(std::int32_t area);
const char* Describe(Check check);

}  // namespace vxi11::image
