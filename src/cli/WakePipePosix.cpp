/*
 * Both ends are non-blocking, so a write to a full pipe fails instead of waiting.
 */
#include "WakePipe.h"

#include <fcntl.h>
#include <unistd.h>

bool OpenWakePipe(int (&fds)[2]) {
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) return true;
  fds[0] = fds[1] = -1;
  return false;
}

void SendWake(int writeFd) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(writeFd, &byte, 1);
}

void CloseWakePipe(int (&fds)[2]) {
  for (int& fd : fds) {
    if (fd >= 0) ::close(fd);
    // A second call then closes nothing.
    fd = -1;
  }
}
