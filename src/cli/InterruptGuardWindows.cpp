#include "cli/InterruptGuard.h"

#include <windows.h>

#include <cstdlib>
#include <mutex>

// The console calls its control handler on a thread of its own: `decide` runs there, one
// interrupt at a time. Ctrl+C and Ctrl+Break are interrupts; closing the console, logging off
// and shutting down keep their usual effect.
namespace {
std::mutex guardMutex;
const std::function<bool(int)>* activeDecide = nullptr;
int activeExitCode = 0;
int interrupts = 0;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  std::lock_guard<std::mutex> lock(guardMutex);
  if (activeDecide == nullptr) return FALSE;
  if ((*activeDecide)(++interrupts)) std::_Exit(activeExitCode);
  return TRUE;
}
}  // namespace

InterruptGuard::InterruptGuard(std::function<bool(int)> decide, int exitCode)
    : decide_(std::move(decide)), exitCode_(exitCode) {
  std::lock_guard<std::mutex> lock(guardMutex);
  activeDecide = &decide_;
  activeExitCode = exitCode_;
  interrupts = 0;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptGuard::~InterruptGuard() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  std::lock_guard<std::mutex> lock(guardMutex);
  activeDecide = nullptr;
}

void InterruptGuard::watch() {}
