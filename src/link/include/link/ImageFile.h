#pragma once

#include <cstdint>
#include <string>

// An image file as it lies on disk, read before anything goes to the unit: what its header
// says and whether the file is whole. The interface library checks the same again when it
// sends the file; this lets a front end check all files before the first is written.
enum class ImageFileState {
  Good,        // header, length and CRC-32 check
  Missing,     // no such file
  Unreadable,  // there, but it cannot be read, or it is larger than any image may be
  Damaged,     // not a whole image file; `damage` says what does not check
};

struct ImageFileFacts {
  std::string path;  // full path
  ImageFileState state = ImageFileState::Missing;
  std::string damage;       // when Damaged: "its CRC-32 does not match its contents", ...
  bool headerRead = false;  // area, revision and date below come from the file's header
  std::int32_t area = 0;
  std::string revision;
  std::string date;  // yymmdd
  std::uint64_t sizeBytes = 0;
  std::uint32_t fileCrc = 0;  // CRC-32 of the whole file, as the crc32 tool computes it
};

// Reads `fileName` in `folder` (empty: the working folder); the path is made absolute.
ImageFileFacts ReadImageFile(const std::string& folder, const std::string& fileName);

// "boot sector", "factory code sector", "user program sector"; "unknown area" otherwise.
std::string AreaName(std::int32_t area);

// One line of what the file holds: "factory code sector (area 100), revision 00.07, date
// 180831, 65600 bytes, CRC-32 1a2b3c4d"; as much as could be read of a file that is not Good.
std::string ImageSummary(const ImageFileFacts& facts);
