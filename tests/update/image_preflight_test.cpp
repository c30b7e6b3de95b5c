// Nothing is written to the unit before all three image files were checked: present, whole,
// for their area, and carrying the revision and date the update writes back.
#include "FakeClock.h"
#include "FakeLibrary.h"
#include "FakePresenter.h"
#include "ImageFolder.h"
#include "TestTexts.h"
#include "update/ClosingAdvice.h"
#include "update/ImagePreflight.h"
#include "update/UpdateSequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

namespace {

// One way to spoil a single file of an otherwise good folder, with the words the check must use
// for it.
struct SpoiledImage {
  // Also becomes the test's name suffix through the generator at the end of the suite, so it must
  // be unique and hold only characters that GoogleTest accepts in names.
  const char* name;
  const char* file;
  // Takes the folder as const because ImageFolder::write is const: it changes the files on disk,
  // not the object.
  std::function<void(const ImageFolder&, const std::string& file)> spoil;
  std::string reason;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpoiledImage. Without it a failing case would be printed as raw bytes.
void PrintTo(const SpoiledImage& c, std::ostream* out) {
  *out << c.name;
}

// Works on its own copy. XOR with a non-zero value is sure to change the last byte while the
// length stays the same, so the length check still passes and the CRC check has to catch it.
vxi11::Bytes WithCrcDamaged(vxi11::Bytes image) {
  image.back() ^= 0x5A;
  return image;
}

class ImagePreflight : public ::testing::TestWithParam<SpoiledImage> {};

TEST_P(ImagePreflight, StopsBeforeAnythingIsWrittenAndNamesTheFile) {
  const SpoiledImage& c = GetParam();
  const ImageFolder folder;
  c.spoil(folder, c.file);

  FakePresenter ui;
  FakeLibrary lib;
  FakeClock clock;
  UpdateSession u{ui, lib, clock};
  u.imageFolder = folder.path();
  u.state.before.identification = "Vantrel Electronics, 6210, 123456, Rev 00.06 Ver 18.03.15";
  u.state.stage = UpdateStage::Identified;
  const UpdateOutcome out = UpdateUnit(u);

  // For the Missing case this reads "Image file missing: " followed by the full path of
  // M6210Relr7.bin.
  const std::string line = "Image file " + c.reason + ": " + folder.filePath(c.file);
  EXPECT_EQ(out.result, UpdateResult::ImagesNotReady);
  EXPECT_EQ(out.errorLine, line);
  EXPECT_FALSE(out.unitChanged);
  // Not even the question came: the unit was not spoken to.
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ui.error, line);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.progress, std::string(kUpdateFailed) + " " +
                             AdviceText(UnitCondition::NothingWritten, {}, AdviceFor::Window));
  // The stage is kept, so the unit still counts as identified after the refusal.
  EXPECT_EQ(u.state.stage, UpdateStage::Identified);
}

INSTANTIATE_TEST_SUITE_P(
    OneSpoiledFileEach, ImagePreflight,
    ::testing::Values(SpoiledImage{"Missing", ImageFolder::kFactory,
                                   [](const ImageFolder& f, const std::string& file) {
                                     std::filesystem::remove(f.filePath(file));
                                   },
                                   "missing"},
                      SpoiledImage{"DamagedCrc", ImageFolder::kUser,
                                   [](const ImageFolder& f, const std::string& file) {
                                     f.write(file, WithCrcDamaged(ImageFolder::Image(101)));
                                   },
                                   "damaged (its CRC-32 does not match its contents)"},
                      SpoiledImage{"CutShort", ImageFolder::kBoot,
                                   [](const ImageFolder& f, const std::string& file) {
                                     vxi11::Bytes image = ImageFolder::Image(-1);
                                     // Only the tail goes: 320 bytes become 310 and the header
                                     // stays readable, so the length it states no longer matches.
                                     image.resize(image.size() - 10);
                                     f.write(file, image);
                                   },
                                   "damaged (its length differs from its header)"},
                      SpoiledImage{"NotAnImage", ImageFolder::kBoot,
                                   [](const ImageFolder& f, const std::string& file) {
                                     f.write(file, vxi11::Bytes(100, 'x'));
                                   },
                                   "damaged (it is not an image file)"},
                      SpoiledImage{"AnotherArea", ImageFolder::kFactory,
                                   [](const ImageFolder& f, const std::string& file) {
                                     // A whole, valid boot image under the factory file's name, so
                                     // nothing but the area can be at fault.
                                     f.write(file, ImageFolder::Image(-1));
                                   },
                                   "for the boot sector, not the factory code sector"},
                      SpoiledImage{"OlderRevision", ImageFolder::kFactory,
                                   [](const ImageFolder& f, const std::string& file) {
                                     // Built with its own matching CRC, so the file is sound and
                                     // is refused for its revision and date alone.
                                     f.write(file, ImageFolder::Image(100, "00.05", "170101"));
                                   },
                                   "carries revision 00.05 dated 170101, not 00.07 dated 180831"},
                      SpoiledImage{"OtherDateOnly", ImageFolder::kUser,
                                   [](const ImageFolder& f, const std::string& file) {
                                     // The revision matches and the date is one day off, which
                                     // proves that the date is compared as well.
                                     f.write(file, ImageFolder::Image(101, "00.07", "180830"));
                                   },
                                   "carries revision 00.07 dated 180830, not 00.07 dated 180831"},
                      SpoiledImage{"AFolderInItsPlace", ImageFolder::kUser,
                                   [](const ImageFolder& f, const std::string& file) {
                                     // The file has to go first, since a folder cannot be created
                                     // under a name already taken. The path then exists but cannot
                                     // be read as a file, hence "unreadable" and not "missing".
                                     std::filesystem::remove(f.filePath(file));
                                     std::filesystem::create_directory(f.filePath(file));
                                   },
                                   "unreadable"}),
    [](const ::testing::TestParamInfo<SpoiledImage>& info) { return info.param.name; });

// What --check-files and "mkimage info" show of each image, from the same reading.
TEST(ImagePreflightFacts, GoodImagesAreReadyAndTellWhatTheyHold) {
  const ImageFolder folder;
  const std::vector<ImageCheck> checks = CheckFlashImages(folder.path());
  // Asserted, not just expected, because the code below indexes the checks and pairs them with
  // areas by position.
  ASSERT_EQ(checks.size(), 3u);
  const std::int32_t areas[] = {-1, 100, 101};
  for (std::size_t i = 0; i < checks.size(); ++i) {
    SCOPED_TRACE(checks[i].fileName);
    EXPECT_TRUE(checks[i].ready()) << checks[i].problem();
    EXPECT_EQ(checks[i].area, areas[i]);
    EXPECT_EQ(checks[i].facts.path, folder.filePath(checks[i].fileName));
    // Building the same image again gives the expected size and CRC without reading the file back.
    const vxi11::Bytes image = ImageFolder::Image(areas[i]);
    EXPECT_EQ(checks[i].facts.sizeBytes, image.size());
    EXPECT_EQ(checks[i].facts.fileCrc, vxi11::image::Crc32(image));
  }
  // Eight hexadecimal digits and the terminating null.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", vxi11::image::Crc32(ImageFolder::Image(100)));
  // The 320 bytes are the 256 of the payload in ImageFolder::Image and 64 more that Build adds.
  EXPECT_EQ(ImageSummary(checks[1].facts),
            "factory code sector (area 100), revision 00.07, date 180831, 320 bytes, CRC-32 " +
                std::string(crc));
}

// The working folder is the folder when none is named, and the path shown is a full one.
TEST(ImagePreflightFacts, AnEmptyFolderIsTheWorkingFolder) {
  const ImageFolder folder;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const std::vector<ImageCheck> checks = CheckFlashImages("");
  // The working folder belongs to the whole process, so it is put back before the first assertion:
  // a failing ASSERT returns at once and would leave later tests in the scratch folder.
  std::filesystem::current_path(before);
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_TRUE(checks[0].ready()) << checks[0].problem();
  // A relative path would no longer lead to the file now that the working folder has changed back.
  EXPECT_TRUE(std::filesystem::path(checks[0].facts.path).is_absolute());
  // Compares the files themselves and not the spelling of their paths, which may differ when the
  // scratch folder is reached through a symbolic link.
  EXPECT_TRUE(
      std::filesystem::equivalent(checks[0].facts.path, folder.filePath(ImageFolder::kBoot)));
}

}  // namespace
