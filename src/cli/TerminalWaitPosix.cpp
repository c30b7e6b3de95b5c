/*
 * Waits in one poll on both descriptors, so a stop request ends the wait at once.
 */
#include "TerminalWait.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

InputWait WaitForInput(int inputFd, int wakeFd, std::chrono::milliseconds timeout) {
  pollfd fds[2] = {{inputFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
  if (ready < 0) return errno == EINTR ? InputWait::Interrupted : InputWait::Failed;
  if (ready == 0) return InputWait::Timeout;
  // Looked at before the input, so a stop wins when both are ready; a hang-up counts too.
  if (wakeFd >= 0 && fds[1].revents != 0) return InputWait::Wake;
  return InputWait::Input;
}

long ReadInput(int fd, char* buffer, unsigned size) {
  return static_cast<long>(::read(fd, buffer, size));
}

bool ReadMayRetry() {
  return errno == EINTR || errno == EAGAIN;
}
