// Holds links of a unit the way a client does that then vanishes: CONNECTIONS connections to
// ADDRESS (portmapper on port 111), LINKS device links on each. Prints "holding N links" and
// waits, saying nothing more, until it is killed.
//
//   sim_link_holder ADDRESS CONNECTIONS LINKS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "vxi11/Library.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sim_link_holder ADDRESS CONNECTIONS LINKS\n");
    return 2;
  }
  const int connections = std::atoi(argv[2]);
  const int linksEach = std::atoi(argv[3]);
  std::vector<std::unique_ptr<vxi11::Library>> libraries;
  for (int c = 0; c < connections; ++c) {
    libraries.push_back(std::make_unique<vxi11::Library>());
    std::int32_t id = 0;
    std::int32_t result = libraries.back()->create_link(argv[1], 0, 0, 0, id);
    for (int l = 0; l < linksEach && result == 0; ++l) {
      result = libraries.back()->create_link("inst0", 0, 0, 0, id);
    }
    if (result != 0) {
      std::fprintf(stderr, "sim_link_holder: %s (%d)\n", vxi11::DescribeResult(result), result);
      return 1;
    }
  }
  std::printf("holding %d links\n", connections * linksEach);
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
