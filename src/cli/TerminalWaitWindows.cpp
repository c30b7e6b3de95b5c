#include "TerminalWait.h"

#include <windows.h>

#include <io.h>
#include <algorithm>
#include <cerrno>

// Windows cannot wait on a pipe, a console and a file alike: the wait looks at both every few
// milliseconds instead.
namespace {
constexpr std::chrono::milliseconds kLookInterval(20);

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool WakeSent(int wakeFd) {
  if (wakeFd < 0) return false;
  DWORD available = 0;
  return PeekNamedPipe(HandleOf(wakeFd), nullptr, 0, nullptr, &available, nullptr) != 0 &&
         available > 0;
}

// A console reads whole lines: a read waits until Enter is pressed.
bool ConsoleLineTyped(HANDLE console) {
  INPUT_RECORD records[512];
  DWORD count = 0;
  if (!PeekConsoleInputW(console, records, 512, &count)) return true;  // the read will tell
  for (DWORD i = 0; i < count; ++i) {
    const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    if (records[i].EventType == KEY_EVENT && key.bKeyDown && key.uChar.UnicodeChar == L'\r')
      return true;
  }
  return false;
}

bool InputReady(int inputFd) {
  const HANDLE input = HandleOf(inputFd);
  if (input == INVALID_HANDLE_VALUE) return true;  // the read fails and says so
  switch (GetFileType(input)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // A closed pipe fails here: the read then finds the end of the input.
      if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return true;
      return available > 0;
    }
    case FILE_TYPE_CHAR: {
      DWORD mode = 0;
      if (!GetConsoleMode(input, &mode)) return true;  // NUL and other devices do not wait
      return ConsoleLineTyped(input);
    }
    default:
      return true;  // a file
  }
}
}  // namespace

InputWait WaitForInput(int inputFd, int wakeFd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (WakeSent(wakeFd)) return InputWait::Wake;
    if (InputReady(inputFd)) return InputWait::Input;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return InputWait::Timeout;
    Sleep(static_cast<DWORD>(std::min(left, kLookInterval).count()));
  }
}

long ReadInput(int fd, char* buffer, unsigned size) {
  const int n = _read(fd, buffer, size);
  // A pipe whose writer has gone reads as its end.
  if (n < 0 && GetLastError() == ERROR_BROKEN_PIPE) return 0;
  return n;
}

bool ReadMayRetry() {
  return errno == EINTR || errno == EAGAIN;
}
