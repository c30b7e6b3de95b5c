#pragma once

#include "core/UpdateSession.h"
#include "core/UpdateSteps.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes the three firmware images, each its own step (boot sector, factory code, user program
// sector) reported to the context's observer; the first failure stops the rest. state.stage
// becomes Flashed when all were written.
StepOutcome WriteFirmwareImages(UpdateSession& u);
// The image files WriteFirmwareImages writes, in its order; the library finds them in its
// file folder.
std::vector<std::string> FlashImageFileNames();

// An image file with the flash area it is written to.
struct FlashImageFile {
  std::int32_t area;
  std::string fileName;
};
std::vector<FlashImageFile> FlashImageFiles();
