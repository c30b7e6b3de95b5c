/*
 * Checks the files in UNIT_FILES_DIR: three firmware images must pass the header check for their
 * area and carry the expected revision and date, and nine page files must be there with content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "vxi11/firmware_image.h"

namespace {

// A file that cannot be opened gives empty Bytes rather than an error, which is what the page test
// relies on. Binary mode keeps line-end bytes from being translated.
vxi11::Bytes ReadUnitFile(const std::string& name) {
  std::ifstream in(std::string(UNIT_FILES_DIR) + "/" + name, std::ios::binary);
  return vxi11::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(UnitFiles, ImagesCarryTheirAreaRevisionAndDate) {
  struct Case {
    const char* file;
    std::int32_t area;
  };
  for (const Case& c :
       {Case{"M6170ABoot.bin", -1}, Case{"M6210Relr7.bin", 100}, Case{"M6211Blank.bin", 101}}) {
    vxi11::image::Header header;
    EXPECT_EQ(vxi11::image::CheckForArea(ReadUnitFile(c.file), c.area, header),
              vxi11::image::Check::Ok)
        << c.file;
    EXPECT_EQ(header.revision, "00.07");
    EXPECT_EQ(header.date, "180831");
  }
  const auto blank = ReadUnitFile("M6211Blank.bin");
  EXPECT_TRUE(std::all_of(blank.begin() + vxi11::image::kHeaderBytes, blank.end(),
                          [](std::uint8_t b) { return b == 0xff; }));
}

TEST(UnitFiles, AllNinePagesArePresent) {
  for (const char* page : {"404.html", "501.html", "index.html", "config.html", "confirm.html",
                           "reboot.html", "Rly.html", "500.html", "Vantrel-Logo.gif"}) {
    // EXPECT lets the loop go on, so one run names each missing page.
    EXPECT_FALSE(ReadUnitFile(page).empty()) << page;
  }
  const auto gif = ReadUnitFile("Vantrel-Logo.gif");
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
}

}  // namespace
