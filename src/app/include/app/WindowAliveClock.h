#pragma once

#include "app/WindowAliveCall.h"
#include "core/Clock.h"

// The clock with each wait run through a WindowAliveCall: the wait is measured by the given
// clock exactly as before and blocks its caller as before, while the window stays alive.
class WindowAliveClock : public Clock {
 public:
  WindowAliveClock(Clock& clock, WindowAliveCall& call) : clock_(clock), call_(call) {}

  void pause(double seconds) override {
    call_.run([&] { clock_.pause(seconds); });
  }
  QString dateText() override { return clock_.dateText(); }

 private:
  Clock& clock_;
  WindowAliveCall& call_;
};
