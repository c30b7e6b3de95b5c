#pragma once

#include "app/WindowAliveCall.h"
#include "core/Clock.h"

#include <functional>
#include <string>

// The clock with each wait run through a WindowAliveCall: the wait is measured by the given
// clock exactly as before and blocks its caller as before, while the window stays alive. The
// window is told when a wait starts and ends, so that its progress bar counts the seconds left.
class WindowAliveClock : public Clock {
 public:
  // Called with the wait's seconds when it starts, and with 0 when it has ended.
  using WaitTold = std::function<void(double seconds)>;

  WindowAliveClock(Clock& clock, WindowAliveCall& call) : clock_(clock), call_(call) {}

  void setWaitTold(WaitTold told) { waitTold_ = std::move(told); }

  void pause(double seconds) override {
    // A wait asked for during another one touches no library: it blocks as a plain wait.
    if (waitTold_) waitTold_(seconds);
    if (!call_.run([&] { clock_.pause(seconds); })) clock_.pause(seconds);
    if (waitTold_) waitTold_(0);
  }
  std::string dateText() override { return clock_.dateText(); }
  std::string timeText() override { return clock_.timeText(); }
  double waitScale() const override { return clock_.waitScale(); }

 private:
  Clock& clock_;
  WindowAliveCall& call_;
  WaitTold waitTold_;
};
