#include "cli/TerminalInput.h"

#include <unistd.h>

TerminalInput::TerminalInput(int fd) : fd_(fd) {
  terminal_ = ::isatty(fd_) == 1 && ::tcgetattr(fd_, &original_) == 0;
}

TerminalInput::~TerminalInput() {
  restore();
}

// Lines are still read whole, and Ctrl+C still interrupts; only the echo changes.
void TerminalInput::apply(bool echo) {
  termios settings = original_;
  if (!echo) settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  ::tcsetattr(fd_, TCSANOW, &settings);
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
  ::tcflush(fd_, TCIFLUSH);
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
  ::tcflush(fd_, TCIFLUSH);
  ::tcsetattr(fd_, TCSANOW, &original_);
}
