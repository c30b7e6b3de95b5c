// One identification query round trip to an in-process simulated unit, through our library and
// through liblxi, in the same run and taking turns (ours, liblxi, ours, liblxi, ...), so that a
// burst of other work on the machine falls on both alike; then ours once more with the reply
// read as vxi11-tool reads it. liblxi always asks the portmapper on
// port 111, so the unit's portmapper must sit there: run inside a private network namespace
// (bench/run.sh does).
#include "sim/UnitSimulator.h"
#include "vxi11/Library.h"

#include <benchmark/benchmark.h>
#include <lxi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr char kQuery[] = "DIAG:IDN?";
constexpr std::int32_t kFlagEnd = 8;
constexpr std::int32_t kFlagTermChar = 128;

std::unique_ptr<sim::UnitSimulator> g_unit;

void OursQuery(benchmark::State& state) {
  vxi11::Config config;
  config.portmapperPort = g_unit->portmapperPort();
  vxi11::Library library(config);
  std::int32_t connection = 0, link = 0;
  if (library.create_link(g_unit->bindAddress(), 0, 0, 0, connection) != 0 ||
      library.create_link("inst0", 0, 0, 0, link) != 0) {
    state.SkipWithError("no link to the unit");
    return;
  }
  std::string buffer(256, '\0');
  for (auto _ : state) {
    std::int32_t size = 0;
    if (library.device_write(link, kFlagEnd, kQuery) != 0 ||
        library.device_read(link, kFlagTermChar, buffer, size, '\n') != 0 || size <= 0) {
      state.SkipWithError("query failed");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  library.disconnectEth488();
}

// A query read the way vxi11-tool reads one: any length up to 16 MiB, into a reply whose
// memory grows with what arrives (it once set 16 MiB aside and filled it for every query).
void OursQueryWholeReply(benchmark::State& state) {
  constexpr std::size_t kToolReplyLimit = 16u * 1024 * 1024 + 1;
  vxi11::Config config;
  config.portmapperPort = g_unit->portmapperPort();
  vxi11::Library library(config);
  std::int32_t connection = 0, link = 0;
  if (library.create_link(g_unit->bindAddress(), 0, 0, 0, connection) != 0 ||
      library.create_link("inst0", 0, 0, 0, link) != 0) {
    state.SkipWithError("no link to the unit");
    return;
  }
  for (auto _ : state) {
    std::string reply;
    if (library.device_write(link, kFlagEnd, kQuery) != 0 ||
        library.device_read_reply(link, kFlagTermChar, kToolReplyLimit, '\n', reply) != 0 ||
        reply.empty()) {
      state.SkipWithError("query failed");
      break;
    }
    benchmark::DoNotOptimize(reply.data());
  }
  library.disconnectEth488();
}

void LiblxiQuery(benchmark::State& state) {
  const int device = lxi_connect(g_unit->bindAddress().c_str(), 0, "inst0", 2000, VXI11);
  if (device == LXI_ERROR) {
    state.SkipWithError("liblxi could not connect (is the portmapper on port 111?)");
    return;
  }
  char buffer[256];
  for (auto _ : state) {
    if (lxi_send(device, kQuery, sizeof kQuery - 1, 2000) == LXI_ERROR ||
        lxi_receive(device, buffer, sizeof buffer, 2000) <= 0) {
      state.SkipWithError("query failed");
      break;
    }
    benchmark::DoNotOptimize(buffer);
  }
  lxi_disconnect(device);
}

// Rounds of the two in turn; a fixed count keeps each run bounded.
constexpr int kRounds = 8;
constexpr int kQueriesPerRound = 5000;

void RegisterRounds() {
  for (int round = 1; round <= kRounds; ++round) {
    const std::string suffix = "/round:" + std::to_string(round);
    for (auto [name, function] :
         {std::pair{"OursQuery", &OursQuery}, std::pair{"LiblxiQuery", &LiblxiQuery}}) {
      benchmark::RegisterBenchmark((name + suffix).c_str(), function)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime()
          ->Iterations(kQueriesPerRound);
    }
  }
  benchmark::RegisterBenchmark("OursQueryWholeReply", OursQueryWholeReply)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime()
      ->Iterations(kQueriesPerRound);
}

}  // namespace

int main(int argc, char** argv) {
  // The portmapper port: 111 by default (liblxi needs it), another one for ours alone.
  const char* port = std::getenv("BENCH_PORTMAPPER_PORT");
  sim::UnitConfig config;
  config.bindAddress = "127.0.0.1";
  config.portmapperPort = static_cast<std::uint16_t>(port ? std::atoi(port) : 111);
  g_unit = std::make_unique<sim::UnitSimulator>(config);
  if (!g_unit->start()) {
    std::fprintf(stderr, "simulated unit: %s\n", g_unit->lastError().c_str());
    return 1;
  }
  lxi_init();
  RegisterRounds();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_unit->stop();
  return 0;
}
