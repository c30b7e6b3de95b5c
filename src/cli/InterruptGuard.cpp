#include "cli/InterruptGuard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {
// The handler only writes a byte into this pipe; the watcher thread does the rest.
int interruptPipe[2] = {-1, -1};

// write() is allowed inside a signal handler. errno is restored because the interrupted code may
// be about to read it.
extern "C" void OnInterrupt(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(interruptPipe[1], &byte, 1);
  errno = saved;
}

// A closed terminal (SIGHUP) is an interruption like Ctrl+C: the unit is left as "Exit" would
// leave it before the update is confirmed, and an update under way is not cut by it alone.
void SetInterruptHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}
}  // namespace

InterruptGuard::InterruptGuard(std::function<bool(int)> decide, int exitCode)
    : decide_(std::move(decide)), exitCode_(exitCode) {
  // The interrupt pipe does not block, so a full pipe cannot hang the handler.
  if (::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
    return;  // without the pipes Ctrl+C keeps its usual effect
  }
  watcher_ = std::thread([this] { watch(); });
  SetInterruptHandler(OnInterrupt);
}

InterruptGuard::~InterruptGuard() {
  // The handler goes first, before the pipe it writes to is closed.
  SetInterruptHandler(SIG_DFL);
  if (watcher_.joinable()) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &byte, 1);
    watcher_.join();
  }
  for (int* fds : {interruptPipe, stopPipe_}) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i] >= 0) ::close(fds[i]);
      fds[i] = -1;
    }
  }
}

void InterruptGuard::watch() {
  int interrupts = 0;
  for (;;) {
    pollfd fds[2] = {{interruptPipe[0], POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    char bytes[16];
    const ssize_t n = ::read(interruptPipe[0], bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i) {
      // _Exit runs no destructors and no exit handlers, so `decide_` must have finished whatever
      // matters before it returns true.
      if (decide_(++interrupts)) std::_Exit(exitCode_);
    }
  }
}
