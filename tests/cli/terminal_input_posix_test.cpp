// The terminal's input on a POSIX terminal (a pseudo-terminal here): no echo during the update,
// what was typed discarded before a question and at the end.
#include "cli/TerminalInput.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

namespace {

// What the terminal shows of the input within `ms`.
std::string Shown(int master, int ms) {
  std::string shown;
  char bytes[256];
  pollfd fd{master, POLLIN, 0};
  while (::poll(&fd, 1, ms) > 0) {
    const ssize_t n = ::read(master, bytes, sizeof bytes);
    if (n <= 0) break;
    shown.append(bytes, static_cast<std::size_t>(n));
  }
  return shown;
}

bool InputWaiting(int slave) {
  pollfd fd{slave, POLLIN, 0};
  return ::poll(&fd, 1, 100) > 0;
}

// Keys typed while the update runs are not echoed and are gone afterwards; a question meanwhile
// hears its answer with the echo on.
TEST(TerminalInputTest, SilencesAndDiscardsWhatIsTypedDuringTheUpdate) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    TerminalInput input(slave);
    input.silence();
    ASSERT_EQ(::write(master, "ls\n", 3), 3);
    EXPECT_EQ(Shown(master, 200), "");
    input.listen();
    EXPECT_FALSE(InputWaiting(slave)) << "typed before the question";
    ASSERT_EQ(::write(master, "y\n", 2), 2);
    EXPECT_EQ(Shown(master, 200), "y\r\n");
    char answer[8];
    EXPECT_EQ(::read(slave, answer, sizeof answer), 2);
    input.answered();
    ASSERT_EQ(::write(master, "rm\n", 3), 3);
    EXPECT_EQ(Shown(master, 200), "");
  }  // restored
  EXPECT_FALSE(InputWaiting(slave)) << "left for the shell";
  ASSERT_EQ(::write(master, "ok\n", 3), 3);
  EXPECT_EQ(Shown(master, 200), "ok\r\n");
  ::close(master);
  ::close(slave);
}

}  // namespace
