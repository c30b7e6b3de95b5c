#pragma once

#include "link/ImageFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The three image files as the update would write them, each checked before anything is
// written: present, whole, for its flash area, and carrying the revision and firmware date
// that the update writes back into the unit.
struct ImageCheck {
  std::string fileName;
  std::int32_t area = 0;  // the area it is written to
  ImageFileFacts facts;
  std::string reason;  // what is wrong: "missing", "for the boot sector, not ..."; empty: ready
  bool ready() const { return reason.empty(); }
  // The error line: "Image file missing: /full/path/M6210Relr7.bin".
  std::string problem() const;
};

// Checks every image in `folder` (empty: the working folder), in the order they are written.
std::vector<ImageCheck> CheckFlashImages(const std::string& folder);
