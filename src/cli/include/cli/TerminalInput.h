#pragma once

#ifndef _WIN32
#include <termios.h>
#endif

#include <mutex>

// The terminal's input while the update runs. Keys typed then are neither shown (they would
// land in the progress bar) nor kept (the shell would run them once the program ends): the
// echo is off and what was typed is discarded. A question asked meanwhile discards what was
// typed before it and reads its answer with the echo on. Does nothing when the input is not a
// terminal (on Windows: not a console). Safe to use from two threads (a cut restores the terminal
// from the watcher).
class TerminalInput {
 public:
  explicit TerminalInput(int fd);
  ~TerminalInput();  // restore()
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // From now on until restore(): no echo.
  void silence();
  // Before a question: what was typed is discarded and the echo is as it was at the start.
  void listen();
  // After the question: silent again when it was.
  void answered();
  // The terminal as it was at the start; what was typed while silent is discarded.
  void restore();

 private:
  void apply(bool echo);

  std::mutex mutex_;
  int fd_;
  bool terminal_ = false;
  bool silenced_ = false;
#ifdef _WIN32
  unsigned long original_ = 0;  // the console's input mode
#else
  termios original_{};
#endif
};
