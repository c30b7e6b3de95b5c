#include "WakePipe.h"

#include <fcntl.h>
#include <io.h>

bool OpenWakePipe(int (&fds)[2]) {
  // Only one byte is ever written: the pipe's buffer never fills, so a write never waits.
  if (_pipe(fds, 64, _O_BINARY | _O_NOINHERIT) == 0) return true;
  fds[0] = fds[1] = -1;
  return false;
}

void SendWake(int writeFd) {
  const char byte = 1;
  [[maybe_unused]] const int written = _write(writeFd, &byte, 1);
}

void CloseWakePipe(int (&fds)[2]) {
  for (int& fd : fds) {
    if (fd >= 0) _close(fd);
    fd = -1;
  }
}
