/*
 * Prints a one-line summary of an image file and turns the state found by ReadImageFile into an
 * exit code. A damaged file still gets its summary on stdout, with the damage added, but returns
 * 1.
 */
#include "ImageInfo.h"

#include "link/ImageFile.h"

#include <cstdio>
#include <string>

int ShowImageInfo(int argc, char** argv) {
  // The caller has already removed the program name and "info", so argv[0] is the file.
  if (argc != 1) {
    std::fprintf(stderr, "usage: mkimage info FILE\n");
    return 2;
  }
  const ImageFileFacts facts = ReadImageFile("", argv[0]);
  switch (facts.state) {
    case ImageFileState::Missing:
      std::fprintf(stderr, "mkimage: no file %s\n", facts.path.c_str());
      return 1;
    case ImageFileState::Unreadable:
      std::fprintf(stderr, "mkimage: cannot read %s as an image\n", facts.path.c_str());
      return 1;
    case ImageFileState::Damaged:
      std::printf("%s: %s; damaged (%s)\n", facts.path.c_str(), ImageSummary(facts).c_str(),
                  facts.damage.c_str());
      return 1;
    case ImageFileState::Good:
      break;
  }
  std::printf("%s: %s\n", facts.path.c_str(), ImageSummary(facts).c_str());
  return 0;
}
