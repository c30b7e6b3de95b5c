#include "update/FlashProgramming.h"

#include "core/NumberText.h"
#include "core/SystemConstants.h"
#include "link/InterfaceLibrary.h"
#include "link/StatusCode.h"

#include <array>

namespace {
constexpr double kSettleSeconds = 1.0;

struct FlashImage {
  UpdateStep step;
  std::string progressLine;
  // Goes to flash_file as it is: -1 for the boot sector, 100 for the factory code, 101 for the
  // user program sector.
  std::int32_t area;
  std::string fileName;
  std::string errorMessage;  // the status code follows it
  std::string errorTail;     // after the status code
};

// Always written in this order; the first failure stops the rest.
const std::array<FlashImage, 3>& FlashImages() {
  static const std::array<FlashImage, 3> images{{
      {UpdateStep::BootSector, "Programming Boot Sector", -1, "M6170ABoot.bin",
       "Boot Block Program Error", " File missing or not found"},
      {UpdateStep::FactoryCode,
       std::string("Programming Factory Code Sector with revision ") + kCarriedRevision, 100,
       "M6210Relr7.bin", "Program space 0 Program Error",
       ".  M6210Relr7.bin file missing or not found"},
      {UpdateStep::UserProgramSector, "Clearing User Program Sector.", 101, "M6211Blank.bin",
       "Program space 1 Program Error", ""},
  }};
  return images;
}

StepOutcome WriteImage(UpdateSession& u, const FlashImage& image) {
  u.display.setProgress(image.progressLine);
  u.display.refresh(Presenter::Box::Progress);
  const std::int16_t status = LowWord(u.lib.flash_file(image.area, image.fileName));
  if (status == 0) return StepOutcome::Success();
  const std::string errorLine = image.errorMessage + NumberText(status) + image.errorTail;
  u.display.showError(errorLine);
  return StepOutcome::Failure(status, errorLine);
}
}  // namespace

std::vector<std::string> FlashImageFileNames() {
  std::vector<std::string> names;
  for (const FlashImage& image : FlashImages()) names.push_back(image.fileName);
  return names;
}

std::vector<FlashImageFile> FlashImageFiles() {
  std::vector<FlashImageFile> files;
  for (const FlashImage& image : FlashImages()) files.push_back({image.area, image.fileName});
  return files;
}

StepOutcome WriteFirmwareImages(UpdateSession& u) {
  for (const FlashImage& image : FlashImages()) {
    u.stepStarted(image.step);
    const StepOutcome written = WriteImage(u, image);
    u.stepEnded(image.step, written);
    if (!written.succeeded) return written;
  }
  u.display.addProgress("UUT firmware sucessfully updated.");
  u.display.refresh(Presenter::Box::Progress);
  u.clock.pause(kSettleSeconds);
  u.state.stage = UpdateStage::Flashed;
  return StepOutcome::Success();
}
