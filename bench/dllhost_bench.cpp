// One identification query round trip ("DIAG:IDN?" and its reply) to an in-process simulated
// unit on loopback, through the program's own library called directly and through the
// maker's library's path: the 32-bit host under wine with our stand-in VXI-11.dll, which wraps
// the same library. Both in one run, taking turns, so that other work on the machine falls on
// both alike; the host may add at most 100 us a call. A call that never reaches the network
// shows what the host itself adds.
#include "link/DllHostLibrary.h"
#include "link/NetworkLibrary.h"
#include "sim/UnitSimulator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr char kAddress[] = "192.168.0.254";
constexpr char kQuery[] = "DIAG:IDN?";
constexpr std::int32_t kFlagEnd = 8;
constexpr std::int32_t kFlagTermChar = 128;
constexpr int kReplyBufferLength = 100;

std::unique_ptr<sim::UnitSimulator> g_unit;
std::unique_ptr<NetworkLibrary> g_ours;
std::unique_ptr<DllHostLibrary> g_host;

void Query(benchmark::State& state, InterfaceLibrary& library) {
  std::int32_t connection = 0, link = 0;
  if (library.create_link(kAddress, 0, 0, 0, connection) != 0 ||
      library.create_link("inst0", 0, 0, 0, link) != 0) {
    state.SkipWithError("no link to the unit");
    return;
  }
  for (auto _ : state) {
    std::string buffer(kReplyBufferLength, ' ');
    std::int32_t size = kReplyBufferLength;
    if (library.device_write(link, kFlagEnd, kQuery) != 0 ||
        library.device_read(link, kFlagTermChar, buffer, size, '\n') != 0) {
      state.SkipWithError("query failed");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  library.disconnectEth488();
}

// A call that never reaches the network (destroy_link of an id never handed out): what the
// host itself adds to each call, its pipe and framing, without wine's sockets.
void NullCall(benchmark::State& state, InterfaceLibrary& library) {
  for (auto _ : state) benchmark::DoNotOptimize(library.destroy_link(-12345));
}

void OursNullCall(benchmark::State& state) {
  NullCall(state, *g_ours);
}

void HostNullCall(benchmark::State& state) {
  NullCall(state, *g_host);
}

void OursQuery(benchmark::State& state) {
  Query(state, *g_ours);
}

void HostQuery(benchmark::State& state) {
  Query(state, *g_host);
}

}  // namespace

int main(int argc, char** argv) {
  sim::UnitConfig unitConfig;
  unitConfig.bindAddress = "127.0.0.1";
  unitConfig.portmapperPort = 0;
  g_unit = std::make_unique<sim::UnitSimulator>(unitConfig);
  if (!g_unit->start()) {
    std::fprintf(stderr, "simulated unit: %s\n", g_unit->lastError().c_str());
    return 1;
  }
  const std::string port = std::to_string(g_unit->portmapperPort());
  vxi11::Config config;
  config.routes = {{kAddress, "127.0.0.1", g_unit->portmapperPort(), 0}};
  g_ours = std::make_unique<NetworkLibrary>(config);

  // The stand-in reaches the same unit by the same route.
  setenv("STANDIN_VXI11_ROUTE", (std::string(kAddress) + "=127.0.0.1:" + port).c_str(), 1);
  setenv("UPDATER_DLL_HOST", DLLHOST_DIR "/vxi11-dll-host.exe", 0);
  DllHostCommand command;
  std::string problem;
  if (!FindDllHost(DLLHOST_DIR "/stand-in/VXI-11.dll", std::string(), command, problem) ||
      !(g_host = DllHostLibrary::Start(std::move(command), problem))) {
    std::fprintf(stderr, "the stand-in through its host: %s\n", problem.c_str());
    return 1;
  }

  benchmark::Initialize(&argc, argv);
  // Taking turns: ours, through the host, ours, ...
  for (int round = 0; round < 10; ++round) {
    benchmark::RegisterBenchmark("OursQuery", OursQuery)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("HostQuery", HostQuery)->Unit(benchmark::kMicrosecond);
  }
  for (int round = 0; round < 5; ++round) {
    benchmark::RegisterBenchmark("OursNullCall", OursNullCall)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("HostNullCall", HostNullCall)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_host.reset();
  g_ours.reset();
  g_unit->stop();
  return 0;
}
