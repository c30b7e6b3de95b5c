// unit6210-sim: runs one simulated 6210 unit until the operator stops it (Ctrl+C, SIGTERM).

#include <cstdio>
#include <string>
#include <vector>

#include "SimulatorOptions.h"
#include "StopRequest.h"
#include "updater_version.h"

// Exits with 2 for a bad command line, 1 when the unit cannot start and 0 otherwise.
int main(int argc, char** argv) {
  sim::SimulatorOptions options;
  std::string error;
  if (!sim::ParseSimulatorOptions(std::vector<std::string>(argv + 1, argv + argc), options,
                                  error)) {
    std::fprintf(stderr, "unit6210-sim: %s\n%s", error.c_str(), sim::SimulatorUsage().c_str());
    return 2;
  }
  // Reached after the whole command line has parsed, so --help beside a bad option still ends with
  // the error above.
  if (options.help) {
    std::fputs(sim::SimulatorUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("unit6210-sim %s\n", kUpdaterVersion);
    return 0;
  }
  sim::PrepareForStopRequest();

  sim::UnitSimulator unit(sim::UnitConfigOf(options));
  // The faults and the notice are set before start(), so no client can connect ahead of them.
  sim::ApplyFaults(options, unit);
  if (options.countChanges) {
    unit.setChangeNotice([](int number, const std::string& what) {
      std::printf("change %d: %s\n", number, what.c_str());
      // Piped output is usually block-buffered; without the flush a script would see the changes
      // late.
      std::fflush(stdout);
    });
  }
  if (!unit.start()) {
    std::fprintf(stderr, "unit6210-sim: %s\n", unit.lastError().c_str());
    return 1;
  }
  std::printf("unit6210-sim on %s, portmapper port %u\n", unit.bindAddress().c_str(),
              static_cast<unsigned>(unit.portmapperPort()));
  // A switched-off unit has shown that it could start; then nothing answers at its address.
  if (options.unit.poweredOff) {
    // The stop() at the end then finds nothing running and returns.
    unit.stop();
    std::printf("unit6210-sim: switched off, nothing answers\n");
  }
  std::fflush(stdout);
  sim::WaitForStopRequest();
  unit.stop();
  return 0;
}
