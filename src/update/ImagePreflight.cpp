/*
 * Reads the flash image files from a folder and turns what was found into one check per file. The
 * reading fills the facts, and those facts are then judged into a reason. An unusable file doesn't
 * stop the loop, so the caller gets the results for the whole set.
 */
#include "update/ImagePreflight.h"

#include "core/SystemConstants.h"
#include "update/FlashProgramming.h"

namespace {

// An empty result means the file is usable. Area, revision and date are compared only for a Good
// file, and a wrong area is reported ahead of a wrong revision or date.
std::string Reason(const ImageFileFacts& facts, std::int32_t area) {
  switch (facts.state) {
    case ImageFileState::Missing:
      return "missing";
    case ImageFileState::Unreadable:
      return "unreadable";
    case ImageFileState::Damaged:
      return "damaged (" + facts.damage + ")";
    case ImageFileState::Good:
      break;
  }
  if (facts.area != area) return "for the " + AreaName(facts.area) + ", not the " + AreaName(area);
  if (facts.revision != kCarriedRevision || facts.date != kCarriedFirmwareDate) {
    return "carries revision " + facts.revision + " dated " + facts.date + ", not " +
           kCarriedRevision + " dated " + kCarriedFirmwareDate;
  }
  return std::string();
}

}  // namespace

// The reason first and the full path last: the error box shows a line's start.
std::string ImageCheck::problem() const {
  return "Image file " + reason + ": " + facts.path;
}

std::vector<ImageCheck> CheckFlashImages(const std::string& folder) {
  std::vector<ImageCheck> checks;
  for (const FlashImageFile& file : FlashImageFiles()) {
    ImageCheck check;
    check.fileName = file.fileName;
    check.area = file.area;
    check.facts = ReadImageFile(folder, file.fileName);
    check.reason = Reason(check.facts, file.area);
    checks.push_back(std::move(check));
  }
  return checks;
}
