// A 4 MiB image flashed into the simulated unit through our library, beside the same bytes sent
// over a plain loopback TCP connection and acknowledged by the peer: the floor the transfer
// could reach.
#include "sim/UnitSimulator.h"
#include "vxi11/Library.h"
#include "vxi11/firmware_image.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr std::size_t kImageBytes = 4u * 1024 * 1024;
constexpr std::int32_t kArea = 101;
constexpr char kImageName[] = "bench4MiB.bin";
constexpr int kColdImages = 2;

std::filesystem::path g_folder;
vxi11::Bytes g_image;

void OursFlashFile(benchmark::State& state) {
  sim::UnitConfig unitConfig;
  unitConfig.portmapperPort = 0;
  sim::UnitSimulator unit(unitConfig);
  if (!unit.start()) {
    state.SkipWithError(unit.lastError().c_str());
    return;
  }
  vxi11::Config config;
  config.portmapperPort = unit.portmapperPort();
  config.fileFolder = g_folder.string();
  vxi11::Library library(config);
  std::int32_t connection = 0;
  if (library.create_link(unit.bindAddress(), 0, 0, 0, connection) != 0) {
    state.SkipWithError("no connection to the unit");
    return;
  }
  // The first two images into a fresh unit also fill memory for the first time at both ends
  // (the image read from its file, the stored image and the room kept for the next), a page
  // fault for each page; they are shown apart and the timed loop measures the transfer.
  const auto coldStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kColdImages; ++i) {
    if (const std::int32_t result = library.flash_file(kArea, kImageName); result != 0) {
      state.SkipWithError(("flash_file gave " + std::to_string(result)).c_str());
      return;
    }
  }
  state.counters["cold_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - coldStart)
          .count() /
      kColdImages;
  for (auto _ : state) {
    if (const std::int32_t result = library.flash_file(kArea, kImageName); result != 0) {
      state.SkipWithError(("flash_file gave " + std::to_string(result)).c_str());
      break;
    }
  }
  library.disconnectEth488();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_image.size()));
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The peer reads each 4 MiB whole, then answers one byte.
void Sink(int fd) {
  std::vector<std::uint8_t> buffer(256 * 1024);
  for (;;) {
    std::size_t got = 0;
    while (got < kImageBytes) {
      const ssize_t n = ::recv(fd, buffer.data(), std::min(buffer.size(), kImageBytes - got), 0);
      if (n <= 0) return;
      got += static_cast<std::size_t>(n);
    }
    const std::uint8_t ack = 1;
    if (!WriteAll(fd, &ack, 1)) return;
  }
}

void PlainTcp(benchmark::State& state) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    state.SkipWithError("no loopback listener");
    ::close(listener);
    return;
  }
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  std::thread peer([listener] {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    Sink(fd);
    ::close(fd);
  });
  if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    state.SkipWithError("no loopback connection");
  } else {
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const auto sendOnce = [&] {
      std::uint8_t ack = 0;
      return WriteAll(client, g_image.data(), g_image.size()) && ::recv(client, &ack, 1, 0) == 1;
    };
    // Untimed, as for ours: the first transfer fills the peer's buffer for the first time.
    if (!sendOnce()) state.SkipWithError("plain transfer failed");
    for (auto _ : state) {
      if (!sendOnce()) {
        state.SkipWithError("plain transfer failed");
        break;
      }
    }
  }
  ::shutdown(client, SHUT_RDWR);
  ::close(client);
  ::shutdown(listener, SHUT_RDWR);
  peer.join();
  ::close(listener);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_image.size()));
}

BENCHMARK(OursFlashFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5);
BENCHMARK(PlainTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  // The whole file is 4 MiB: header and payload.
  vxi11::Bytes payload(kImageBytes - vxi11::image::kHeaderBytes);
  std::uint32_t x = 2463534242u;
  for (auto& byte : payload) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    byte = static_cast<std::uint8_t>(x);
  }
  g_image = *vxi11::image::Build(kArea, "00.07", "180831", payload);

  char folder[] = "/tmp/bench-image-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  g_folder = folder;
  std::ofstream(g_folder / kImageName, std::ios::binary)
      .write(reinterpret_cast<const char*>(g_image.data()),
             static_cast<std::streamsize>(g_image.size()));

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_folder);
  return 0;
}
