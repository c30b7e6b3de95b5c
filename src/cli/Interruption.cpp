#include "cli/Interruption.h"

#include "WakePipe.h"

Interruption::Interruption() {
  OpenWakePipe(wake_);
}

Interruption::~Interruption() {
  CloseWakePipe(wake_);
}

Interruption::Action Interruption::interrupt() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!confirmed_) {
    if (!stopRequested_ && wake_[1] >= 0) SendWake(wake_[1]);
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
