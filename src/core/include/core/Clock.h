#pragma once

#include <string>

// Time as the procedures need it: blocking waits and today's date.
class Clock {
 public:
  virtual ~Clock() = default;
  // Returns once at least `seconds` have passed, without handling window events.
  virtual void pause(double seconds) = 0;
  // Today's date as text in one fixed form, yyyy-mm-dd, whatever the desktop's locale.
  virtual std::string dateText() = 0;
};
