#include "ImageInfo.h"

#include "core/TerminalText.h"
#include "link/ImageFile.h"

#include <cstdio>
#include <string>

int ShowImageInfo(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: unit6210-mkimage info FILE\n");
    return 2;
  }
  const ImageFileFacts facts = ReadImageFile("", argv[0]);
  // The path and the header's texts as the terminal shows them: a control character in a
  // crafted header could overwrite the line.
  const std::string path = TerminalTextOfUtf8(facts.path);
  const std::string summary = TerminalTextOfUtf8(ImageSummary(facts));
  switch (facts.state) {
    case ImageFileState::Missing:
      std::fprintf(stderr, "unit6210-mkimage: no file %s\n", path.c_str());
      return 1;
    case ImageFileState::Unreadable:
      std::fprintf(stderr, "unit6210-mkimage: cannot read %s as an image\n", path.c_str());
      return 1;
    case ImageFileState::Damaged:
      std::printf("%s: %s; damaged (%s)\n", path.c_str(), summary.c_str(), facts.damage.c_str());
      return 1;
    case ImageFileState::Good:
      break;
  }
  std::printf("%s: %s\n", path.c_str(), summary.c_str());
  return 0;
}
