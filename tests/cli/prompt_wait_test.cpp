// The update's confirmation waits on the terminal for as long as the operator likes: the
// command link is kept alive meanwhile, and Ctrl+C there leaves the unit as "Exit" would.
#include "CommandHarness.h"
#include "PortableTest.h"

#include "cli/ExitCodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kShortTick{20};
// Answers the question when nothing else did; a test that needs this has failed.
constexpr std::chrono::seconds kFallbackAnswer{10};

// The terminal's input: a pipe the test writes the answer into.
class TypedInput {
 public:
  TypedInput() { EXPECT_EQ(OpenPipe(fds_), 0); }
  ~TypedInput() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    wake_.notify_all();
    if (fallback_.joinable()) fallback_.join();
    for (int fd : fds_) ::close(fd);
  }
  int readFd() const { return fds_[0]; }
  void type(const std::string& text) {
    [[maybe_unused]] const auto n = ::write(fds_[1], text.data(), text.size());
  }
  // Types `text` after `delay`, unless the test ended first.
  void typeLater(const std::string& text, std::chrono::seconds delay) {
    fallback_ = std::thread([this, text, delay] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!wake_.wait_for(lock, delay, [this] { return ended_; })) type(text);
    });
  }

 private:
  int fds_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ended_ = false;
  std::thread fallback_;
};

class ConfirmationPrompt : public ::testing::Test {
 protected:
  static HarnessSetup Setup(int inputFd) {
    HarnessSetup setup;
    setup.unit.locked = true;
    setup.options.webPages = false;
    setup.inputFd = inputFd;  // the confirmation is asked on the terminal
    setup.tickInterval = kShortTick;
    return setup;
  }
};

TEST_F(ConfirmationPrompt, KeepsTheLinkAliveWhileWaiting) {
  TypedInput input;
  CommandHarness run(Setup(input.readFd()));
  bool answeredByProbe = false;
  // Only a probe sent while the question waits answers it.
  run.library.onProbe = [&] {
    if (answeredByProbe) return;
    answeredByProbe = true;
    input.type("no\n");
  };
  input.typeLater("no\n", kFallbackAnswer);

  const CommandOutcome outcome = run.run(RunUpdateCommand);

  EXPECT_TRUE(answeredByProbe) << "no keep-alive probe while the question waited";
  EXPECT_EQ(outcome.exitCode, kExitFailed);
  EXPECT_EQ(outcome.result, "not confirmed");
  EXPECT_NE(run.stderrText.text().find("Go on? (yes/no) "), std::string::npos);
}

TEST_F(ConfirmationPrompt, CtrlCLeavesALockedUnitLockedAndUnchanged) {
  TypedInput input;
  CommandHarness run(Setup(input.readFd()));
  const sim::UnitSnapshot before = run.simulated.unit().snapshot();
  // Ctrl+C while the question waits: the interrupt watcher calls this on its own thread; here
  // it falls inside a wait of the question, which is where it counts.
  int interrupts = 0;
  run.library.onProbe = [&] {
    if (interrupts++ == 0) {
      EXPECT_FALSE(EndsRunOnInterrupt(run.cliRun));
    }
  };
  input.typeLater("yes\n", kFallbackAnswer);

  const CommandOutcome outcome = run.run(RunUpdateCommand);

  EXPECT_GT(interrupts, 0);
  EXPECT_EQ(outcome.exitCode, kExitFailed);
  EXPECT_EQ(outcome.result, "interrupted");
  EXPECT_NE(run.stderrText.text().find("the unit was left as it was found"), std::string::npos)
      << run.stderrText.text();
  const sim::UnitSnapshot after = run.simulated.unit().snapshot();
  EXPECT_TRUE(after.running.calLocked);
  EXPECT_TRUE(after.saved.calLocked);
  EXPECT_EQ(after.flashAreas, before.flashAreas);
  EXPECT_EQ(after.reboots, 0);
  EXPECT_EQ(after.openLinks, 0u);
}

}  // namespace
