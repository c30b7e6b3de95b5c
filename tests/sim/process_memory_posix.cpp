/*
 * Multiplies the second number in statm, resident pages, by the page size; an unreadable file
 * gives 0.
 */
#include <unistd.h>

#include <fstream>

#include "ProcessMemory.h"

namespace sim::test {

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace sim::test
