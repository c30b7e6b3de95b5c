// Where the programs read the unit files from: a folder named is taken as it is; else the
// working folder when it holds the three images; else the installed folder when that holds
// them, which the note names; else the working folder, whose check then names what is missing.
#include "startup/UnitFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs in a scratch folder of its own as the working folder, and goes back after.
class UnitFilesFolder : public ::testing::Test {
 protected:
  UnitFilesFolder() : before_(fs::current_path()) {
    scratch_ = fs::temp_directory_path() /
               ("unit-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(scratch_ / "empty");
    fs::current_path(scratch_ / "empty");
  }
  ~UnitFilesFolder() override {
    fs::current_path(before_);
    fs::remove_all(scratch_);
  }

  fs::path before_;
  fs::path scratch_;
};

TEST_F(UnitFilesFolder, TakesTheFolderNamedTheWorkingOneOrTheInstalledOne) {
  const std::string installed = UNIT_FILES_FOLDER;
  const std::string empty = (scratch_ / "empty").string();
  struct Case {
    const char* what;
    std::string named, installed;
    std::string folder;
    bool noted;
  };
  const Case cases[] = {
      {"named, even without images", empty, installed, empty, false},
      {"the working folder lacks them, the installed one holds them", "", installed,
       fs::path(installed).lexically_normal().string(), true},
      {"neither holds them", "", empty, "", false},
      {"no installed folder", "", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FilesFolderChoice choice = ChooseFilesFolder(c.named, c.installed);
    // Absolute as the program makes it; on Windows with a drive, which the comparison leaves out.
    const auto normal = [](const std::string& folder) {
      return fs::path(folder).lexically_normal().relative_path();
    };
    EXPECT_EQ(normal(choice.folder), normal(c.folder));
    EXPECT_EQ(!choice.note.empty(), c.noted);
    if (c.noted) {
      EXPECT_NE(choice.note.find(choice.folder), std::string::npos) << choice.note;
    }
  }
  // In the installed folder itself, the working folder holds them: nothing to say.
  fs::current_path(installed);
  EXPECT_EQ(ChooseFilesFolder("", installed).folder, "");
}

TEST_F(UnitFilesFolder, TheCheckNamesEveryFileWithItsFullPath) {
  const std::vector<UnitFile> found = CheckUnitFiles(UNIT_FILES_FOLDER);
  ASSERT_EQ(found.size(), 12u);
  for (const UnitFile& file : found) {
    SCOPED_TRACE(file.path);
    EXPECT_TRUE(file.usable);
    EXPECT_TRUE(fs::path(file.path).is_absolute());
  }
  EXPECT_NE(found[0].details.find("revision 00.07"), std::string::npos) << found[0].details;
  for (const UnitFile& file : CheckUnitFiles("")) {
    EXPECT_FALSE(file.found) << file.path;
    EXPECT_EQ(fs::path(file.path).parent_path(), fs::current_path());
  }
}

}  // namespace
