// Files written for the user: whole or not at all, through a new file renamed into place, and
// never through a symbolic link at the named path.
#include "core/OutputFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {
namespace fs = std::filesystem;

// Binary mode keeps NUL bytes and line ends as they are on disk, so the comparisons are exact. A
// file that cannot be opened reads as an empty string, the same as an empty file.
std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// line of a test runs.
void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number gives each test a folder of its own, so tests running side by side do not
    // count each other's files.
    folder = fs::temp_directory_path() / ("output-file-" + std::to_string(std::random_device()()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string at(const char* name) const { return (folder / name).string(); }
  // Exactly `count` entries in the folder: no new file left behind.
  void expectOnly(std::size_t count) const {
    // The iterator does not descend into subfolders, and a symbolic link counts as one entry of
    // its own.
    EXPECT_EQ(static_cast<std::size_t>(
                  std::distance(fs::directory_iterator(folder), fs::directory_iterator())),
              count);
  }
  fs::path folder;
};

TEST_F(OutputFileTest, WritesWholeFilesAndAppendsToThem) {
  std::string problem;
  ASSERT_TRUE(WriteOutputFile(at("run.json"), "first", problem)) << problem;
  ASSERT_TRUE(WriteOutputFile(at("run.json"), "second", problem)) << problem;
  EXPECT_EQ(Read(at("run.json")), "second");
  ASSERT_TRUE(AppendToOutputFile(at("bench.jsonl"), "one\n", problem)) << problem;
  // The length 5 is given because the text holds a NUL; built from the bare literal, the string
  // would end after "two". With the 4 bytes of "one\n" the file comes to 9.
  ASSERT_TRUE(AppendToOutputFile(at("bench.jsonl"), std::string("two\0\n", 5), problem));
  EXPECT_EQ(Read(at("bench.jsonl")), std::string("one\ntwo\0\n", 9));
  expectOnly(2);
}

TEST_F(OutputFileTest, NeverWritesThroughASymbolicLink) {
  Put(folder / "target", "kept");
  std::error_code error;
  fs::create_symlink(folder / "target", folder / "link", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  std::string problem;
  EXPECT_FALSE(WriteOutputFile(at("link"), "report", problem));
  EXPECT_EQ(problem, "it is a symbolic link, which is not followed");
  // The check made without writing gives the same words as the refused write. It stands before the
  // append, which is handed the same variable.
  EXPECT_EQ(OutputFileProblem(at("link")), problem);
  EXPECT_FALSE(AppendToOutputFile(at("link"), "line\n", problem));
  EXPECT_EQ(Read(folder / "target"), "kept");
  // symlink_status looks at the link itself; status would follow it and report the target.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link")));
  expectOnly(2);
}

TEST_F(OutputFileTest, RefusesWhatIsNoPlainFileAndAFolderItCannotWriteIn) {
  fs::create_directories(folder / "sub");
  std::string problem;
  EXPECT_FALSE(WriteOutputFile(at("sub"), "report", problem));
  EXPECT_EQ(problem, "it is not a plain file");
  EXPECT_FALSE(WriteOutputFile((folder / "missing" / "run.json").string(), "report", problem));
  EXPECT_NE(problem.find("no file can be made in its folder"), std::string::npos) << problem;
  EXPECT_TRUE(OutputFileProblem(at("new.json")).empty());
}

#ifndef _WIN32
TEST_F(OutputFileTest, KeepsThePermissionsOfTheFileItReplaces) {
  Put(folder / "run.json", "old");
  // Owner-only access is narrower than what a new file usually gets, so a replacement that kept
  // its own default permissions would show here.
  fs::permissions(folder / "run.json", fs::perms::owner_read | fs::perms::owner_write);
  std::string problem;
  ASSERT_TRUE(WriteOutputFile(at("run.json"), "new", problem)) << problem;
  EXPECT_EQ(fs::status(folder / "run.json").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}
#endif

}  // namespace
