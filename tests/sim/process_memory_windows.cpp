/*
 * Returns this process's working set in bytes, or 0 when the system call fails.
 */
#include <windows.h>
// After windows.h:
#include <psapi.h>

#include "ProcessMemory.h"

namespace sim::test {

std::size_t ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.WorkingSetSize;
}

}  // namespace sim::test
