#pragma once

#include <functional>
#include <thread>

// Takes Ctrl+C and a closed terminal (SIGINT, SIGHUP) over while it lives: each interrupt calls
// `decide` with the number of interrupts so far; when it returns true the program ends with
// `exitCode`, otherwise it goes on. `decide` runs on a watcher thread of its own, never inside the
// signal handler.
class InterruptGuard {
 public:
  InterruptGuard(std::function<bool(int interrupts)> decide, int exitCode);
  ~InterruptGuard();  // Ctrl+C ends the program at once again
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  void watch();

  std::function<bool(int)> decide_;
  int exitCode_;
  int stopPipe_[2] = {-1, -1};
  std::thread watcher_;
};
