/*
 * Reads one firmware image from disk into an ImageFileFacts and puts those facts into words.
 * ReadImageFile settles the path, asks the file system what is there, loads the bytes and has
 * TakeContents parse them; a stage that fails returns early with what is known so far.
 * ImageSummary therefore goes by headerRead and state to tell which facts were filled in.
 */
#include "link/ImageFile.h"

#include "vxi11/firmware_image.h"
#include "vxi11/protocol.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;
namespace image = vxi11::image;

// No image may be larger than one transfer; a larger file is not read at all.
constexpr std::uintmax_t kLargestImageBytes = vxi11::service::kMaxTransferBytes;

std::string FullPath(const std::string& folder, const std::string& fileName) {
  std::error_code error;
  const fs::path given = folder.empty() ? fs::path(fileName) : fs::path(folder) / fileName;
  const fs::path full = fs::absolute(given, error);
  // Normalizing works on the text alone: "/fw/../img/a.bin" becomes "/img/a.bin". If no absolute
  // path can be made, the given one is used.
  return (error ? given : full).lexically_normal().string();
}

// What does not check in an image that is not whole, as a part of a sentence.
const char* DamageText(image::Check check) {
  switch (check) {
    case image::Check::TooShort:
      return "it is shorter than an image header";
    case image::Check::BadMagic:
      return "it is not an image file";
    case image::Check::BadVersion:
      return "its image format is unknown";
    case image::Check::UnknownArea:
      return "it names no flash area";
    case image::Check::LengthMismatch:
      return "its length differs from its header";
    case image::Check::CrcMismatch:
      return "its CRC-32 does not match its contents";
    case image::Check::BadTextField:
      return "its header is damaged";
    case image::Check::Ok:
    case image::Check::WrongArea:
      break;
  }
  return "";
}

// A wrong area, length or CRC still leaves the header fields usable, so a damaged file can be
// described by them. After the other checks they keep their defaults.
bool HeaderFieldsRead(image::Check check) {
  return check == image::Check::Ok || check == image::Check::UnknownArea ||
         check == image::Check::LengthMismatch || check == image::Check::CrcMismatch;
}

bool ReadWhole(const std::string& path, vxi11::Bytes& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff length = file.tellg();
  // A failed tellg gives -1, so the sign is tested before the cast would make it huge. The limit
  // comes before the resize, so an oversized file takes no memory.
  if (length < 0 || static_cast<std::uintmax_t>(length) > kLargestImageBytes) return false;
  bytes.resize(static_cast<std::size_t>(length));
  file.seekg(0);
  // An empty file counts as read and is left to the parser; a short read makes good() false.
  return length == 0 || file.read(reinterpret_cast<char*>(bytes.data()), length).good();
}

void TakeContents(const vxi11::Bytes& bytes, ImageFileFacts& facts) {
  image::Header header;
  const image::Check check = image::Parse(bytes, header);
  facts.sizeBytes = bytes.size();
  // Covers the whole file, header included, and is taken for damaged files too.
  facts.fileCrc = image::Crc32(bytes);
  facts.headerRead = HeaderFieldsRead(check);
  if (facts.headerRead) {
    facts.area = header.area;
    facts.revision = header.revision;
    facts.date = header.date;
  }
  facts.state = check == image::Check::Ok ? ImageFileState::Good : ImageFileState::Damaged;
  facts.damage = DamageText(check);
}

std::string Hex8(std::uint32_t value) {
  // Eight digits and the closing NUL: 0x1f gives "0000001f".
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

}  // namespace

ImageFileFacts ReadImageFile(const std::string& folder, const std::string& fileName) {
  ImageFileFacts facts;
  facts.path = FullPath(folder, fileName);
  std::error_code error;
  const fs::file_status status = fs::status(facts.path, error);
  // Only the path is set here; the state keeps its default.
  if (!fs::exists(status)) return facts;
  vxi11::Bytes bytes;
  if (!fs::is_regular_file(status) || !ReadWhole(facts.path, bytes)) {
    facts.state = ImageFileState::Unreadable;
    return facts;
  }
  TakeContents(bytes, facts);
  return facts;
}

std::string AreaName(std::int32_t area) {
  switch (area) {
    case vxi11::service::kAreaBootBlock:
      return "boot sector";
    case vxi11::service::kAreaFactoryCode:
      return "factory code sector";
    case vxi11::service::kAreaUserProgram:
      return "user program sector";
    default:
      return "unknown area";
  }
}

std::string ImageSummary(const ImageFileFacts& facts) {
  std::string text;
  if (facts.headerRead) {
    text = AreaName(facts.area) + " (area " + std::to_string(facts.area) + "), revision " +
           facts.revision + ", date " + facts.date + ", ";
  }
  // In the other states size and CRC were never filled in.
  if (facts.state == ImageFileState::Good || facts.state == ImageFileState::Damaged)
    text += std::to_string(facts.sizeBytes) + " bytes, CRC-32 " + Hex8(facts.fileCrc);
  return text;
}
