// The terminal's input on the Windows console: no echo during the update, what was typed
// discarded before a question and at the end; Ctrl+C through the console's own handler. The
// test has a console of its own, and types into it by writing key events into its input buffer.
#include "cli/InterruptGuard.h"
#include "cli/TerminalInput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

class ConsoleInput : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocConsole();  // fails when there is one already: either way there is one now
    console_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console_, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetConsoleMode(console_, &original_));
    SetConsoleMode(console_, original_ | ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT);
    GetConsoleMode(console_, &original_);
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(console_), _O_RDONLY);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    if (fd_ >= 0) _close(fd_);  // closes the console handle too
  }

  void type(const std::wstring& keys) {
    for (const wchar_t key : keys) {
      INPUT_RECORD records[2] = {};
      for (int i = 0; i < 2; ++i) {
        records[i].EventType = KEY_EVENT;
        records[i].Event.KeyEvent.bKeyDown = i == 0;
        records[i].Event.KeyEvent.wRepeatCount = 1;
        records[i].Event.KeyEvent.uChar.UnicodeChar = key;
        records[i].Event.KeyEvent.wVirtualKeyCode =
            key == L'\r' ? VK_RETURN : static_cast<WORD>(VkKeyScanW(key) & 0xff);
      }
      DWORD written = 0;
      ASSERT_TRUE(WriteConsoleInputW(console_, records, 2, &written));
    }
  }
  DWORD waiting() const {
    DWORD events = 0;
    GetNumberOfConsoleInputEvents(console_, &events);
    return events;
  }
  bool echoes() const {
    DWORD mode = 0;
    GetConsoleMode(console_, &mode);
    return (mode & ENABLE_ECHO_INPUT) != 0;
  }

  HANDLE console_ = INVALID_HANDLE_VALUE;
  DWORD original_ = 0;
  int fd_ = -1;
};

TEST_F(ConsoleInput, SilencesAndDiscardsWhatIsTypedDuringTheUpdate) {
  {
    TerminalInput input(fd_);
    input.silence();
    EXPECT_FALSE(echoes());
    type(L"ls\r");
    input.listen();
    EXPECT_EQ(waiting(), 0u) << "typed before the question";
    EXPECT_TRUE(echoes()) << "the answer is shown";
    type(L"y\r");
    char answer[8];
    EXPECT_EQ(_read(fd_, answer, sizeof answer), 3) << "y and the line's end";
    input.answered();
    EXPECT_FALSE(echoes());
    type(L"rm\r");
  }  // restored
  EXPECT_EQ(waiting(), 0u) << "left for the next program";
  DWORD mode = 0;
  GetConsoleMode(console_, &mode);
  EXPECT_EQ(mode, original_);
}

TEST_F(ConsoleInput, LeavesTheConsoleAloneWhenTheUpdateNeverStarted) {
  {
    TerminalInput input(fd_);
    type(L"ok\r");
  }
  EXPECT_GT(waiting(), 0u);
  EXPECT_TRUE(echoes());
}

// Each Ctrl+C reaches `decide` with its count, and the program goes on while it says so; once
// the guard is gone Ctrl+C has its usual effect again (not tried here: it would end the test).
TEST_F(ConsoleInput, CtrlCReachesTheGuardWithItsCount) {
  std::atomic<int> seen{0};
  InterruptGuard guard(
      [&seen](int interrupts) {
        seen = interrupts;
        return false;
      },
      3);
  for (int expected = 1; expected <= 2; ++expected) {
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen < expected && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(seen, expected);
  }
}

}  // namespace
