// Before "Prgm  Flash" writes anything, the window checks the three images and asks about a
// unit whose firmware is the same or newer: what the simulated unit holds shows that nothing
// was written when the update did not go ahead.
#include "ScaledClock.h"
#include "UpdateOnSimulatedUnit.h"
#include "vxi11/firmware_image.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>

namespace {

namespace fs = std::filesystem;

constexpr double kWaitScale = 0.05;

// Binary mode on both the read and the write keeps the bytes as they are, so the one bit a case
// flips is the only change.
vxi11::Bytes ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return vxi11::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const vxi11::Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A copy of the unit's files in a folder of its own, removed at the end.
class FilesCopy {
 public:
  // A case spoils this copy, not the shared files that other tests read.
  FilesCopy() {
    fs::create_directories(path_);
    fs::copy(UNIT_FILES_FOLDER, path_, fs::copy_options::recursive);
  }
  ~FilesCopy() {
    std::error_code error;
    // The error_code form does not throw on a failed removal; an exception leaving a destructor
    // would end the whole program.
    fs::remove_all(path_, error);
  }
  fs::path file(const std::string& name) const { return path_ / name; }
  std::string path() const { return path_.string(); }

 private:
  // The random number keeps test processes that run at the same time out of each other's folders.
  fs::path path_ =
      fs::temp_directory_path() / ("preflight-" + std::to_string(std::random_device()()));
};

// One way to spoil one image. spoil gets the path of the copied file, and reason is the middle
// part of the error line, between "Image file " and the file's path.
struct SpoiledFile {
  const char* name;
  const char* file;
  std::function<void(const fs::path&)> spoil;
  std::string reason;
};

void PrintTo(const SpoiledFile& c, std::ostream* out) {
  *out << c.name;
}

class UpdatePreflight : public UpdateOnSimulatedUnit,
                        public ::testing::WithParamInterface<SpoiledFile> {
 protected:
  ScaledClock clock{kWaitScale};
};

TEST_P(UpdatePreflight, StopsBeforeTheFirstWrite) {
  const SpoiledFile& c = GetParam();
  const FilesCopy files;
  // Spoiled and set as the files folder before startUp, so the window starts on the spoiled copy.
  // Linking must still work, as the images are checked only once "Prgm  Flash" is pressed.
  c.spoil(files.file(c.file));
  filesFolder = files.path();
  startUp({}, clock);
  findAndLink();
  press("cmdLdFlash");

  EXPECT_EQ(errorLine().toStdString(),
            "Image file " + c.reason + ": " + files.file(c.file).lexically_normal().string());
  EXPECT_TRUE(errorVisible());
  EXPECT_TRUE(progress().startsWith("The update failed. Nothing was written to the unit"))
      << progress().toStdString();
  // No box at all: the images are checked ahead of the firmware question and the warning.
  EXPECT_TRUE(answerer.titles.isEmpty()) << answerer.titles.join(", ").toStdString();
  const sim::UnitSnapshot after = unit->snapshot();
  EXPECT_TRUE(after.flashAreas.empty());
  EXPECT_EQ(after.reboots, 0);
  EXPECT_EQ(after.saved.firmwareDate, "180315");
}

INSTANTIATE_TEST_SUITE_P(
    OneSpoiledFileEach, UpdatePreflight,
    ::testing::Values(SpoiledFile{"Missing", "M6210Relr7.bin",
                                  [](const fs::path& f) { fs::remove(f); }, "missing"},
                      SpoiledFile{"DamagedCrc", "M6211Blank.bin",
                                  [](const fs::path& f) {
                                    vxi11::Bytes image = ReadBytes(f);
                                    // Flips the lowest bit of the last byte, such as 0x5A to 0x5B;
                                    // CRC-32 detects every single-bit change.
                                    image.back() ^= 0x01;
                                    WriteBytes(f, image);
                                  },
                                  "damaged (its CRC-32 does not match its contents)"},
                      SpoiledFile{"AnotherArea", "M6170ABoot.bin",
                                  [](const fs::path& f) {
                                    // A well-formed image with the right revision and date but for
                                    // area 101, put under the boot image's name, so the area is
                                    // all that can be refused.
                                    WriteBytes(f, *vxi11::image::Build(101, "00.07", "180831",
                                                                       vxi11::Bytes(64, 0xFF)));
                                  },
                                  "for the user program sector, not the boot sector"},
                      // As made with "unit6210-mkimage --revision 00.05 --date 170101".
                      SpoiledFile{"OlderRevision", "M6210Relr7.bin",
                                  [](const fs::path& f) {
                                    // Area 100 is right for this file and the CRC-32 matches, so
                                    // the revision and date are what stops it.
                                    WriteBytes(f, *vxi11::image::Build(100, "00.05", "170101",
                                                                       vxi11::Bytes(4096, 0x5A)));
                                  },
                                  "carries revision 00.05 dated 170101, not 00.07 dated 180831"}),
    [](const ::testing::TestParamInfo<SpoiledFile>& info) { return info.param.name; });

// title and word describe the firmware about to be written, compared with the unit's: 190102 on
// the unit is later than 180831, so the Newer row expects "Older Firmware".
struct FirmwareOnUnit {
  const char* name;
  const char* date;
  const char* title;
  const char* word;
};

class SameOrNewerFirmware : public UpdateOnSimulatedUnit,
                            public ::testing::WithParamInterface<FirmwareOnUnit> {
 protected:
  ScaledClock clock{kWaitScale};
};

void PrintTo(const FirmwareOnUnit& c, std::ostream* out) {
  *out << c.name;
}

// "Prgm  Flash" can be pressed, but No to the question before the warning changes nothing.
TEST_P(SameOrNewerFirmware, NoLeavesTheUnitUnchanged) {
  const FirmwareOnUnit& c = GetParam();
  sim::UnitState before;
  // The date is all that differs on the unit between the rows, and the revision stays at its
  // default, so the date decides the question.
  before.firmwareDate = c.date;
  startUp(before, clock);
  findAndLink();
  answerer.answers = {QMessageBox::No};
  press("cmdLdFlash");

  // ASSERT ends the test before first() is called on a list of texts that may be empty. The single
  // title also shows that the warning did not follow the No.
  ASSERT_EQ(answerer.titles, QStringList{c.title});
  EXPECT_TRUE(answerer.texts.first().contains(c.date)) << answerer.texts.first().toStdString();
  EXPECT_TRUE(answerer.texts.first().contains("180831"));
  EXPECT_TRUE(answerer.texts.first().contains(c.word));
  const sim::UnitSnapshot after = unit->snapshot();
  EXPECT_TRUE(after.flashAreas.empty());
  EXPECT_EQ(after.reboots, 0);
  EXPECT_EQ(after.saved.firmwareDate, c.date);
}

INSTANTIATE_TEST_SUITE_P(
    Questions, SameOrNewerFirmware,
    ::testing::Values(FirmwareOnUnit{"Same", "180831", "Same Firmware", "the same"},
                      FirmwareOnUnit{"Newer", "190102", "Older Firmware", "older firmware"}),
    [](const ::testing::TestParamInfo<FirmwareOnUnit>& info) {
      return std::string(info.param.name);
    });

class OlderFirmware : public UpdateOnSimulatedUnit {
 protected:
  ScaledClock clock{kWaitScale};
};

// A technician who means it goes back to this firmware: Yes, then the usual warning.
TEST_F(OlderFirmware, YesPutsItOnTheUnit) {
  sim::UnitState before;
  before.firmwareDate = "190102";
  before.revision = "00.08";
  startUp(before, clock);
  findAndLink();
  // Given in the order the boxes appear: Yes to the older firmware, Ok to the warning, No to the
  // web pages.
  answerer.answers = {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::No};
  press("cmdLdFlash");

  EXPECT_EQ(answerer.titles, (QStringList{"Older Firmware", "WARNING!", "Load HTML Pages"}));
  EXPECT_TRUE(progress().endsWith("You may now exit this program.")) << progress().toStdString();
  const sim::UnitSnapshot after = unit->snapshot();
  EXPECT_EQ(after.saved.firmwareDate, "180831");
  EXPECT_EQ(after.saved.revision, "00.07");
  EXPECT_EQ(after.saved.serial, before.serial);
}

}  // namespace
