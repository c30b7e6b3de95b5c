#pragma once

#include "app/WindowAliveCall.h"
#include "core/Clock.h"

#include <string>

// The clock with each wait run through a WindowAliveCall: the wait is measured by the given
// clock exactly as before and blocks its caller as before, while the window stays alive.
class WindowAliveClock : public Clock {
 public:
  WindowAliveClock(Clock& clock, WindowAliveCall& call) : clock_(clock), call_(call) {}

  void pause(double seconds) override {
    // A wait asked for during another one touches no library: it blocks as a plain wait.
    if (!call_.run([&] { clock_.pause(seconds); })) clock_.pause(seconds);
  }
  std::string dateText() override { return clock_.dateText(); }

 private:
  Clock& clock_;
  WindowAliveCall& call_;
};
