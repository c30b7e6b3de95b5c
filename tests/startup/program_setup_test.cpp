// The one start-up object: a simulated setup reaches the unit inside the program under the
// factory default address and keeps its journal apart from the real units'; a shop's database
// named wrongly stops a real setup before anything is touched.
#include "PortableTest.h"
#include "journal/JournalFiles.h"
#include "startup/ProgramSetup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kWriteEnd = 8;
constexpr std::int32_t kReadToTermChar = 128;

// A data folder of the test's own, where the journals are made; no shop's database from the
// environment.
class ProgramSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "program-setup-XXXXXX").string();
    ASSERT_TRUE(MakeTemporaryFolder(pattern));
    data_ = pattern;
    SetUserDataFolder(data_.string());
    UnsetEnvironment("UPDATER_HISTORY_DB");
  }
  void TearDown() override { fs::remove_all(data_); }

  fs::path data_;
};

// The unit's answer to "*IDN?" over the library, on links of its own; empty when it has none.
std::string Identification(InterfaceLibrary& library) {
  std::int32_t server = 0;
  std::int32_t device = 0;
  if (library.create_link("192.168.0.254", 0, 0, 0, server) != 0) return "";
  std::string reply(256, '\0');
  std::int32_t size = static_cast<std::int32_t>(reply.size());
  const bool answered = library.create_link("inst0", 0, 0, 0, device) == 0 &&
                        library.device_write(device, kWriteEnd, "*IDN?\n") == 0 &&
                        library.device_read(device, kReadToTermChar, reply, size, '\n') == 0;
  library.disconnectEth488();
  return answered ? reply.substr(0, static_cast<std::size_t>(size)) : "";
}

TEST_F(ProgramSetupTest, ASimulatedSetupReachesTheUnitInsideTheProgram) {
  StartOptions options;
  options.simulate = true;
  options.simulation.serial = "7654321";
  options.filesFolder = UNIT_FILES_FOLDER;
  options.historyDb = "not a database";  // the simulated mode's records stay on the bench
  StartProblem problem;
  const std::unique_ptr<ProgramSetup> setup = ProgramSetup::Build(options, problem);
  ASSERT_TRUE(setup) << problem.text;
  EXPECT_TRUE(setup->simulatedPortmapperPort().has_value());
  EXPECT_FALSE(setup->copiesToShop());
  EXPECT_EQ(setup->imageFolder(), NativePath(UNIT_FILES_FOLDER));

  std::string found(64, '\0');
  EXPECT_EQ(setup->library().findVXIserver(0, found), 1);
  EXPECT_STREQ(found.c_str(), "192.168.0.254");
  EXPECT_NE(Identification(setup->library()).find(", 6210, 7654321, "), std::string::npos);

  std::string journalProblem;
  ASSERT_TRUE(setup->openJournal(journalProblem)) << journalProblem;
  EXPECT_TRUE(fs::exists(data_ / "vxi11-updater" / "simulated" / "journal.sqlite"));
  EXPECT_FALSE(fs::exists(data_ / "vxi11-updater" / "journal.sqlite"));
}

TEST_F(ProgramSetupTest, ARealSetupWorksOnTheNetworkWithTheRealUnitsJournal) {
  StartOptions options;
  StartProblem problem;
  const std::unique_ptr<ProgramSetup> setup = ProgramSetup::Build(options, problem);
  ASSERT_TRUE(setup) << problem.text;
  EXPECT_FALSE(setup->simulatedPortmapperPort().has_value());
  EXPECT_FALSE(setup->copiesToShop());
  std::string journalProblem;
  ASSERT_TRUE(setup->openJournal(journalProblem)) << journalProblem;
  EXPECT_TRUE(fs::exists(data_ / "vxi11-updater" / "journal.sqlite"));
}

TEST_F(ProgramSetupTest, AShopsDatabaseNamedWronglyIsAWrongUse) {
  const struct {
    const char* option;
    const char* environment;
  } cases[] = {{"not a database", nullptr}, {"", "ftp://host/db"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " / " + (c.environment ? c.environment : ""));
    if (c.environment != nullptr) SetEnvironment("UPDATER_HISTORY_DB", c.environment);
    StartOptions options;
    options.historyDb = c.option;
    StartProblem problem;
    EXPECT_EQ(ProgramSetup::Build(options, problem), nullptr);
    EXPECT_TRUE(problem.wrongUse);
    EXPECT_EQ(problem.text.rfind("--history-db: ", 0), 0u) << problem.text;
    EXPECT_FALSE(fs::exists(data_ / "vxi11-updater"));
  }
}

TEST_F(ProgramSetupTest, ABenchNamedWronglyIsAWrongUse) {
  const struct {
    const char* option;
    const char* environment;
  } cases[] = {{"Bench\n4", nullptr}, {"", "Bench\x1b[2J"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    if (c.environment != nullptr) SetEnvironment("UPDATER_BENCH", c.environment);
    StartOptions options;
    options.bench = c.option;
    StartProblem problem;
    EXPECT_EQ(ProgramSetup::Build(options, problem), nullptr);
    UnsetEnvironment("UPDATER_BENCH");
    EXPECT_TRUE(problem.wrongUse);
    EXPECT_EQ(problem.text, "--bench: a bench's name holds no control characters");
  }
}

TEST_F(ProgramSetupTest, ARealSetupWithAShopsDatabaseCopiesItsJournalThere) {
  StartOptions options;
  options.historyDb = "postgresql://bench@127.0.0.1:1/shop";
  StartProblem problem;
  const std::unique_ptr<ProgramSetup> setup = ProgramSetup::Build(options, problem);
  ASSERT_TRUE(setup) << problem.text;
  EXPECT_TRUE(setup->copiesToShop());
}

}  // namespace
