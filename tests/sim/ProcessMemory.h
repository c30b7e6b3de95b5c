#pragma once

#include <cstddef>

namespace sim::test {

// Resident memory of this process (its working set), in bytes; 0 when it cannot be read.
std::size_t ResidentBytes();

}  // namespace sim::test
