#include "vxi11/firmware_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "vxi11/protocol.h"

namespace vxi11::image {

namespace {

constexpr char kMagic[4] = {'6', 'F', 'W', 'I'};
constexpr std::size_t kRevisionOffset = 20;
constexpr std::size_t kDateOffset = 36;
constexpr std::size_t kReservedOffset = 44;

void PutU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t GetU32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// A NUL-padded text field: text bytes, then only NULs.
bool ReadPaddedText(const std::uint8_t* p, std::size_t size, std::string& out) {
  const auto* end = std::find(p, p + size, 0);
  if (std::any_of(end, p + size, [](std::uint8_t b) { return b != 0; })) return false;
  out.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
  return true;
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const uInt piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    crc = ::crc32(crc, data, piece);
    data += piece;
    size -= piece;
  }
  return static_cast<std::uint32_t>(crc);
}

bool IsFlashArea(std::int32_t area) {
  return area == service::kAreaBootBlock || area == service::kAreaFactoryCode ||
         area == service::kAreaUserProgram;
}

std::optional<Bytes> Build(std::int32_t area, const std::string& revision, const std::string& date,
                           const Bytes& payload) {
  if (!IsFlashArea(area) || revision.size() > kRevisionBytes || date.size() > kDateBytes ||
      revision.find('\0') != std::string::npos || date.find('\0') != std::string::npos ||
      payload.size() > 0xffffffffu) {
    return std::nullopt;
  }
  Bytes image(kHeaderBytes, 0);
  std::memcpy(image.data(), kMagic, sizeof kMagic);
  PutU32(image.data() + 4, kFormatVersion);
  PutU32(image.data() + 8, static_cast<std::uint32_t>(area));
  PutU32(image.data() + 12, static_cast<std::uint32_t>(payload.size()));
  PutU32(image.data() + 16, Crc32(payload));
  std::memcpy(image.data() + kRevisionOffset, revision.data(), revision.size());
  std::memcpy(image.data() + kDateOffset, date.data(), date.size());
  image.insert(image.end(), payload.begin(), payload.end());
  return image;
}

Check Parse(const std::uint8_t* data, std::size_t size, Header& header) {
  if (size < kHeaderBytes) return Check::TooShort;
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return Check::BadMagic;
  if (GetU32(data + 4) != kFormatVersion) return Check::BadVersion;
  header.area = static_cast<std::int32_t>(GetU32(data + 8));
  header.payloadLength = GetU32(data + 12);
  header.payloadCrc = GetU32(data + 16);
  if (!ReadPaddedText(data + kRevisionOffset, kRevisionBytes, header.revision) ||
      !ReadPaddedText(data + kDateOffset, kDateBytes, header.date) ||
      std::any_of(data + kReservedOffset, data + kHeaderBytes,
                  [](std::uint8_t b) { return b != 0; })) {
    return Check::BadTextField;
  }
  if (!IsFlashArea(header.area)) return Check::UnknownArea;
  if (header.payloadLength != size - kHeaderBytes) return Check::LengthMismatch;
  if (Crc32(data + kHeaderBytes, size - kHeaderBytes) != header.payloadCrc) {
    return Check::CrcMismatch;
  }
  return Check::Ok;
}

Check CheckForArea(const Bytes& bytes, std::int32_t expectedArea, Header& header) {
  Check check = Parse(bytes, header);
  if (check == Check::Ok && header.area != expectedArea) return Check::WrongArea;
  return check;
}

const char* Describe(Check check) {
  switch (check) {
    case Check::Ok:
      return "image valid";
    case Check::TooShort:
      return "image shorter than its header";
    case Check::BadMagic:
      return "not an image file";
    case Check::BadVersion:
      return "unknown image format version";
    case Check::UnknownArea:
      return "image names an unknown flash area";
    case Check::LengthMismatch:
      return "image length differs from its header";
    case Check::CrcMismatch:
      return "image CRC mismatch";
    case Check::BadTextField:
      return "image header fields damaged";
    case Check::WrongArea:
      return "image is for another flash area";
  }
  return "unknown image check";
}

}  // namespace vxi11::image
