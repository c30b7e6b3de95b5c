/*
 * Decides under one mutex whether Ctrl+C or the user's confirmation came first: an interrupt
 * before confirm() makes it return false, and later ones first warn, then cut.
 */
#include "cli/Interruption.h"

#include <fcntl.h>
#include <unistd.h>

Interruption::Interruption() {
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

Interruption::~Interruption() {
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

Interruption::Action Interruption::interrupt() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!confirmed_) {
    // Written once, so repeated interrupts do not fill the pipe; the flag is set even without one.
    if (!stopRequested_ && wake_[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
    }
    stopRequested_ = true;
    return Action::StopRequested;
  }
  return ++interruptsAfterConfirmation_ == 1 ? Action::Warn : Action::Cut;
}

bool Interruption::confirm() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopRequested_) return false;
  confirmed_ = true;
  return true;
}

bool Interruption::stopRequested() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopRequested_;
}
