// Where the journal lives, and what it records of the image files an update writes.
#include "JournalFolder.h"
#include "PortableTest.h"

#include "journal/JournalFiles.h"
#include "update/FlashProgramming.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Sets an environment variable for as long as it lives, or unsets it (nullptr).
class Environment {
 public:
  Environment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      SetEnvironment(name, value);
    } else {
      UnsetEnvironment(name);
    }
  }
  ~Environment() {
    if (old_) {
      SetEnvironment(name_, *old_);
    } else {
      UnsetEnvironment(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The folders earlier versions kept their journals in, so that they are found there.
TEST(JournalFiles, DefaultFolderIsWhereEarlierVersionsKeptTheJournal) {
  struct Case {
    const char* dataHome;  // nullptr: not set
    const char* home;
    const char* folder;
  };
#ifdef _WIN32
  // The local application data folder, with the journal's '/' between names.
  const std::vector<Case> cases{
      {"C:\\Users\\op\\AppData\\Local", nullptr, "C:/Users/op/AppData/Local/vxi11-updater"},
      {"D:\\bench data\\", nullptr, "D:/bench data/vxi11-updater"},
  };
  const char* const kDataHome = "LOCALAPPDATA";
#else
  const std::vector<Case> cases{
      {"/srv/bench-data", "/home/op", "/srv/bench-data/vxi11-updater"},
      {"/srv/bench-data/", "/home/op", "/srv/bench-data/vxi11-updater"},
      {nullptr, "/home/op", "/home/op/.local/share/vxi11-updater"},
      {"", "/home/op/", "/home/op/.local/share/vxi11-updater"},
  };
  const char* const kDataHome = "XDG_DATA_HOME";
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const Environment dataHome(kDataHome, c.dataHome);
    const Environment home("HOME", c.home);
    EXPECT_EQ(DefaultJournalFolder(), c.folder);
    EXPECT_EQ(JournalFolder(false), c.folder);
    EXPECT_EQ(JournalFolder(true), std::string(c.folder) + "/simulated");
  }
}

TEST(JournalFiles, EachImageIsRecordedByItsChecksumOrAsMissing) {
  const TemporaryFolder folder;
  const std::vector<std::string> names = FlashImageFileNames();
  ASSERT_EQ(names.size(), 3u);
  std::ofstream(folder.path() + "/" + names[0]) << "abc";
  std::ofstream(folder.path() + "/" + names[2]);  // empty
  EXPECT_EQ(ImageChecksums(folder.path()),
            names[0] +
                " sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad; " +
                names[1] + " missing; " + names[2] +
                " sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

#ifndef _WIN32  // POSIX permissions: on Windows the folder is in the user's own profile
// The journal is its user's alone: a new folder and an old one left open to others alike.
TEST(JournalFiles, JournalIsKeptToItsUser) {
  namespace fs = std::filesystem;
  using P = fs::perms;
  const TemporaryFolder parent;
  const std::string fresh = parent.path() + "/fresh";
  const std::string old = parent.path() + "/old";
  fs::create_directories(old);
  std::ofstream(old + "/journal.sqlite");
  std::ofstream(old + "/journal.sqlite-wal");
  fs::permissions(old,
                  P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec);
  fs::permissions(old + "/journal.sqlite",
                  P::owner_read | P::owner_write | P::group_read | P::others_read);
  fs::permissions(old + "/journal.sqlite-wal", P::owner_read | P::owner_write | P::others_write);
  const ::mode_t umask = ::umask(022);
  for (const std::string& folder : {fresh, old}) {
    SCOPED_TRACE(folder);
    SqliteJournal journal(folder, folder);
    std::string problem;
    ASSERT_TRUE(journal.open(problem)) << problem;
    EXPECT_EQ(fs::status(folder).permissions(), P::owner_all);
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
      SCOPED_TRACE(file.path().string());
      EXPECT_EQ(file.status().permissions() & ~(P::owner_read | P::owner_write), P::none);
    }
    EXPECT_TRUE(fs::exists(folder + "/journal.sqlite-wal"));
  }
  ::umask(umask);
}
#endif

}  // namespace
