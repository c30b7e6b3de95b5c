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
  // The time of day as "hh:mm:ss", to tell one attempt from the next.
  virtual std::string timeText() { return LocalTimeText(); }
  // How many times faster than the time on the wall a wait passes: 1 but on the tests' scale.
  virtual double waitScale() const { return 1; }

 protected:
  static std::string LocalTimeText();
};
