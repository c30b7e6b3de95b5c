// The program's side of the interface library's host, against a native host that misbehaves
// on demand (fake_host.cpp): buffers back at their length, the host's refusal, a call that
// does not answer, a host that ends mid-call, a reply that breaks the protocol, and the host
// started again for the next call.
#include "link/DllHostLibrary.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

DllHostCommand FakeHost(const char* behaviour) {
  DllHostCommand command;
  command.libraryFile = "/bench/VXI-11.dll";
  command.hostProgram = FAKE_HOST;
  command.process.arguments = {FAKE_HOST, behaviour};
  command.callTimeoutMs = 300;
  return command;
}

class DllHostLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    library = DllHostLibrary::Start(FakeHost("serve"), problem);
    ASSERT_NE(library, nullptr) << problem;
    library->setNotice([this](const std::string& line) { notices.push_back(line); });
  }

  std::unique_ptr<DllHostLibrary> library;
  std::vector<std::string> notices;
};

TEST(DllHostLibraryStart, TheHostsRefusalNamesTheLibraryAndTheExport) {
  std::string problem;
  EXPECT_EQ(DllHostLibrary::Start(FakeHost("refuse"), problem), nullptr);
  EXPECT_EQ(problem, "the interface library /bench/VXI-11.dll has no export _reboot@0");
}

TEST_F(DllHostLibraryTest, BuffersAndOutputsComeBackAtTheirLength) {
  std::string server(100, ' ');
  EXPECT_EQ(library->findVXIserver(0, server), 1);
  EXPECT_EQ(server, "#" + std::string(99, ' '));
  std::int32_t linkId = 0;
  EXPECT_EQ(library->create_link("inst0", 0, 0, 0, linkId), 2);
  EXPECT_EQ(linkId, 42);
  std::string reply(100, ' ');
  std::int32_t size = 100;
  EXPECT_EQ(library->device_read(linkId, 128, reply, size, '\n'), 7);
  EXPECT_EQ(reply.size(), 100u);
  EXPECT_EQ(size, 42);
  EXPECT_TRUE(notices.empty());
}

TEST_F(DllHostLibraryTest, ACallThatDoesNotAnswerEndsTheHostAtItsTimeOut) {
  const long host = library->hostId();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(library->commit_config(), -29);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_EQ(notices, (std::vector<std::string>{"the interface library VXI-11.dll did not answer "
                                               "within 1 s in _commit_config@0; its host was "
                                               "ended"}));
  EXPECT_EQ(library->hostId(), 0);
  EXPECT_NE(::kill(static_cast<pid_t>(host), 0), 0) << "the host still runs";

  // The next call starts a host again.
  std::int32_t linkId = 0;
  EXPECT_EQ(library->create_link("inst0", 0, 0, 0, linkId), 2);
  EXPECT_NE(library->hostId(), 0);
}

TEST_F(DllHostLibraryTest, AHostThatEndsDuringACallAnswersThatItEnded) {
  EXPECT_EQ(library->reboot(), -30);
  EXPECT_EQ(notices, (std::vector<std::string>{"the interface library VXI-11.dll ended (its host "
                                               "exited or crashed) in _reboot@0; its host was "
                                               "ended"}));
  EXPECT_EQ(library->hostId(), 0);
}

TEST_F(DllHostLibraryTest, AReplyOfAnotherLengthBreaksTheProtocolAndLeavesTheBuffer) {
  std::string name(10, ' ');
  EXPECT_EQ(library->interface_name(0, name), -30);
  EXPECT_EQ(name, std::string(10, ' '));
  EXPECT_EQ(notices, (std::vector<std::string>{"the interface library VXI-11.dll broke the "
                                               "host's protocol in _interface_name@8; its host "
                                               "was ended"}));
}

}  // namespace
