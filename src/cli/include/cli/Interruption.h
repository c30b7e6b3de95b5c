#pragma once

#include <mutex>

// What Ctrl+C does to a run that may change a unit. Before the update is confirmed nothing is
// written yet: an interrupt only asks the run to stop, and wakes a question waiting for its
// answer, so that the main thread leaves the unit as "Exit" would. Once the update is
// confirmed, the first interrupt is only warned about and the second cuts the update.
class Interruption {
 public:
  enum class Action {
    StopRequested,  // not confirmed: the run stops at its next question or step boundary
    Warn,           // confirmed, the first interrupt: the update goes on
    Cut,            // confirmed, the second: the program ends now
  };

  Interruption();
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  // One Ctrl+C; from any thread.
  Action interrupt();
  // The update's confirmation was given. False, and nothing changes, when a stop was
  // requested first: the update must not start.
  bool confirm();
  bool stopRequested() const;
  // Readable once a stop was requested; a waiting question polls it. -1 when no pipe could be
  // made (a question then waits for its answer only).
  int wakeFd() const { return wake_[0]; }

 private:
  mutable std::mutex mutex_;
  bool confirmed_ = false;
  bool stopRequested_ = false;
  int interruptsAfterConfirmation_ = 0;
  int wake_[2] = {-1, -1};
};
