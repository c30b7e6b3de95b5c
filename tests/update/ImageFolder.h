#pragma once

#include "ScratchFolder.h"
#include "vxi11/firmware_image.h"

#include <cstdint>
#include <fstream>
#include <string>

// A folder of its own holding the three image files as the update writes them, each a small
// whole image for its area with revision 00.07 and date 180831; a test then spoils one.
class ImageFolder {
 public:
  static constexpr char kBoot[] = "M6170ABoot.bin";
  static constexpr char kFactory[] = "M6210Relr7.bin";
  static constexpr char kUser[] = "M6211Blank.bin";

  ImageFolder() {
    write(kBoot, Image(-1));
    write(kFactory, Image(100));
    write(kUser, Image(101));
  }

  static vxi11::Bytes Image(std::int32_t area, const std::string& revision = "00.07",
                            const std::string& date = "180831") {
    const vxi11::Bytes payload(256, static_cast<std::uint8_t>(area & 0xff));
    return *vxi11::image::Build(area, revision, date, payload);
  }

  void write(const std::string& name, const vxi11::Bytes& bytes) const {
    std::ofstream file(filePath(name), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  std::string path() const { return folder_.path(); }
  std::string filePath(const std::string& name) const {
    return (std::filesystem::path(folder_.path()) / name).lexically_normal().string();
  }

 private:
  ScratchFolder folder_{"image-folder"};
};
