#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// A child process the program talks to over a pipe to its standard input and one from its
// standard output (its standard error goes nowhere), in a process group of its own, so that
// Ctrl+C at the terminal reaches only the program, and ended with the program (Linux: when the
// thread that started it ends; Windows: in a job that ends with the program). Every read and write
// waits until a deadline at most; the process is ended (killed, and its end collected) on request,
// on a broken pipe and when this object goes.
class HostProcess {
 public:
  using Deadline = std::chrono::steady_clock::time_point;
  enum class Wait { Done, TimedOut, Ended };

  struct Command {
    std::vector<std::string> arguments;    // the program first, by its full path
    std::vector<std::string> environment;  // NAME=VALUE set for the child, beside the program's
    std::string workingFolder;             // empty: the program's own
  };

  HostProcess() = default;
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Starts the child. False with `problem` when it cannot be started.
  bool start(const Command& command, std::string& problem);
  bool running() const;
  // The child's process id; 0 when none runs.
  long id() const;
  Wait write(const std::string& bytes, Deadline deadline);
  // Exactly `size` bytes; Ended when the child closed its output first.
  Wait read(char* into, std::size_t size, Deadline deadline);
  // Kills the child and collects its end; nothing when none runs.
  void end();
  // Closes the child's input and gives it `graceMs` to end by itself before it is killed.
  void finish(int graceMs);

 private:
#ifdef _WIN32
  void* process_ = nullptr;
  void* input_ = nullptr;
  void* output_ = nullptr;
  void* job_ = nullptr;
  long id_ = 0;
  void closeJob();
#else
  int pid_ = 0;
  int input_ = -1;
  int output_ = -1;
#endif
  void closePipes();
  // What the last read from the child brought beyond what was asked (a reply's header and
  // payload mostly arrive in one read).
  std::string buffered_;
  std::size_t bufferedStart_ = 0;
};
