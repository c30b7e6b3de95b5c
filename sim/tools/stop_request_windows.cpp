// Ctrl+C, Ctrl+Break and closing the console stop the program.
#include <windows.h>

#include <condition_variable>
#include <mutex>

#include "StopRequest.h"

namespace sim {
namespace {

std::mutex mu;
std::condition_variable requested;
bool stopRequested = false;

BOOL WINAPI OnConsoleEvent(DWORD) {
  {
    std::lock_guard<std::mutex> lock(mu);
    stopRequested = true;
  }
  requested.notify_all();
  return TRUE;
}

}  // namespace

void PrepareForStopRequest() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void WaitForStopRequest() {
  std::unique_lock<std::mutex> lock(mu);
  requested.wait(lock, [] { return stopRequested; });
}

}  // namespace sim
