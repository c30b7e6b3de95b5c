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
  return Crc32Update(static_cast<std::uint32_t>(::crc32(0L, Z_NULL, 0)), data, size);
}

std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  uLong value = crc;
  while (size > 0) {
    const uInt piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    value = ::crc32(value, data, piece);
    data += piece;
    size -= piece;
  }
  return static_cast<std::uint32_t>(value);
}

std::uint32_t Crc32Combine(std::uint32_t crcA, std::uint32_t crcB, std::size_t lengthB) {
  return static_cast<std::uint32_t>(::crc32_combine(crcA, crcB, static_cast<z_off_t>(lengthB)));
}

std::uint32_t FileCrc32(const Bytes& bytes, const Header& header) {
  return Crc32Combine(Crc32(bytes.data(), kHeaderBytes), header.payloadCrc, header.payloadLength);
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

namespace {

// Parse; with `fileCrc` the payload CRC is derived from the whole file's CRC (the CRC is linear:
// crc(h then p) = Crc32Combine(crc(h), 0, |p|) xor crc(p)) instead of walking the payload.
Check ParseWith(const std::uint8_t* data, std::size_t size, Header& header,
                const std::uint32_t* fileCrc) {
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
  const std::size_t payloadSize = size - kHeaderBytes;
  const std::uint32_t payloadCrc =
      fileCrc ? *fileCrc ^ Crc32Combine(Crc32(data, kHeaderBytes), 0, payloadSize)
              : Crc32(data + kHeaderBytes, payloadSize);
  if (payloadCrc != header.payloadCrc) return Check::CrcMismatch;
  return Check::Ok;
}

Check ForArea(Check check, std::int32_t expectedArea, const Header& header) {
  if (check == Check::Ok && header.area != expectedArea) return Check::WrongArea;
  return check;
}

}  // namespace

Check Parse(const std::uint8_t* data, std::size_t size, Header& header) {
  return ParseWith(data, size, header, nullptr);
}

Check CheckForArea(const Bytes& bytes, std::int32_t expectedArea, Header& header) {
  return ForArea(ParseWith(bytes.data(), bytes.size(), header, nullptr), expectedArea, header);
}

Check CheckForArea(const Bytes& bytes, std::int32_t expectedArea, Header& header,
                   std::uint32_t fileCrc) {
  return ForArea(ParseWith(bytes.data(), bytes.size(), header, &fileCrc), expectedArea, header);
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
