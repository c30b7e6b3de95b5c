#include "cli/TerminalInput.h"

#include <windows.h>

#include <io.h>

// The console's own echo and input buffer: a console reads lines whole, and Ctrl+C still
// reaches the program's handler; only the echo changes.
namespace {
HANDLE ConsoleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}
}  // namespace

TerminalInput::TerminalInput(int fd) : fd_(fd) {
  DWORD mode = 0;
  const HANDLE console = ConsoleOf(fd_);
  terminal_ = console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode) != 0;
  original_ = mode;
}

TerminalInput::~TerminalInput() {
  restore();
}

void TerminalInput::apply(bool echo) {
  DWORD mode = original_;
  if (!echo) mode &= ~static_cast<DWORD>(ENABLE_ECHO_INPUT);
  SetConsoleMode(ConsoleOf(fd_), mode);
}

void TerminalInput::silence() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!terminal_ || silenced_) return;
  silenced_ = true;
  apply(false);
}

void TerminalInput::listen() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!terminal_ || !silenced_) return;
  FlushConsoleInputBuffer(ConsoleOf(fd_));
  apply(true);
}

void TerminalInput::answered() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!terminal_ || !silenced_) return;
  apply(false);
}

void TerminalInput::restore() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!terminal_ || !silenced_) return;
  silenced_ = false;
  FlushConsoleInputBuffer(ConsoleOf(fd_));
  SetConsoleMode(ConsoleOf(fd_), original_);
}
