// vxi11-tool: find VXI-11 servers, or send one command to a server's "inst0".
//
//   vxi11-tool find [--target ADDR]... [--port P]
//   vxi11-tool query ADDR COMMAND [--pmap-port P] [--timeout MS]
//   vxi11-tool --help | --version

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "updater_version.h"
#include "vxi11/Library.h"

namespace {

// The longest reply shown; a longer one is cut there, and the tool says so.
constexpr std::size_t kMaxReplyBytes = 16u * 1024 * 1024;
constexpr long kDefaultTimeoutMs = 10000;

void PrintUsage(std::ostream& out) {
  out << "usage: vxi11-tool find [--target ADDR]... [--port P]\n"
         "       vxi11-tool query ADDR COMMAND [--pmap-port P] [--timeout MS]\n"
         "       vxi11-tool --help | --version\n"
         "\n"
         "find lists the servers that answer and fails when none does. It asks each\n"
         "--target on UDP --port (default 111); without one, 255.255.255.255 and the\n"
         "broadcast address of each IPv4 interface.\n"
         "query sends COMMAND to the server's inst0 and, when it holds a '?', prints\n"
         "the whole reply (at most 16 MiB; a longer one is cut and the tool fails).\n"
         "--pmap-port P is the server's portmapper port (default 111); --timeout MS\n"
         "limits the whole query, connect and reply included (default 10000).\n";
}

int Usage() {
  PrintUsage(std::cerr);
  return 2;
}

int Fail(const char* what, std::int32_t result) {
  std::cerr << "vxi11-tool: " << what << ": " << vxi11::DescribeResult(result) << " (" << result
            << ")\n";
  return 1;
}

bool ParseNumber(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && out >= low && out <= high;
}

std::string Cut(const std::string& buffer) {
  return buffer.substr(0, buffer.find('\0'));
}

int Find(const std::vector<std::string>& args) {
  vxi11::Config config;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long value = 0;
    if (args[i] == "--target" && i + 1 < args.size()) {
      config.discoveryTargets.push_back(args[++i]);
    } else if (args[i] == "--port" && i + 1 < args.size() &&
               ParseNumber(args[++i].c_str(), 1, 65535, value)) {
      config.discoveryPort = static_cast<std::uint16_t>(value);
    } else {
      return Usage();
    }
  }
  vxi11::Library library(config);
  std::string buffer(256, ' ');
  const std::int32_t count = library.findVXIserver(0, buffer);
  if (count < 0) return Fail("find", count);
  if (count == 0) {
    std::cerr << "vxi11-tool: find: no server answered\n";
    return 1;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    if (i > 0) {
      const std::int32_t result = library.findVXIserver(i, buffer);
      if (result != 0) return Fail("find", result);
    }
    std::cout << Cut(buffer) << "\n";
  }
  return 0;
}

// Links to the server, sends the command and reads the reply; the outcome as an exit status,
// with the reply on `out` and any failure on `err`.
int RunQuery(const std::string& address, const std::string& command, const vxi11::Config& config,
             std::string& out, std::string& err) {
  vxi11::Library library(config);
  std::int32_t interfaceLink = 0;
  std::int32_t deviceLink = 0;
  auto fail = [&](const char* what, std::int32_t result) {
    err = std::string("vxi11-tool: ") + what + ": " + vxi11::DescribeResult(result) + " (" +
          std::to_string(result) + ")\n";
    return 1;
  };
  std::int32_t result = library.create_link(address, 0, 0, 0, interfaceLink);
  if (result != 0) return fail("connect", result);
  result = library.create_link("inst0", 0, 0, 0, deviceLink);
  if (result != 0) return fail("create_link inst0", result);
  result = library.device_write(deviceLink, 8, command);
  if (result != 0) return fail("write", result);
  int status = 0;
  if (command.find('?') != std::string::npos) {
    // One byte more than is shown tells a reply that fits from one that was cut.
    std::string buffer(kMaxReplyBytes + 1, '\0');
    std::int32_t size = 0;
    result = library.device_read(deviceLink, 0, buffer, size, '\n');
    if (result != 0) return fail("read", result);
    std::size_t kept = static_cast<std::size_t>(size);
    if (kept > kMaxReplyBytes) {
      kept = kMaxReplyBytes;
      err = "vxi11-tool: read: reply cut at " + std::to_string(kMaxReplyBytes) + " bytes\n";
      status = 1;
    }
    out = buffer.substr(0, kept);
    if (out.empty() || out.back() != '\n') out += "\n";
  }
  library.disconnectEth488();
  return status;
}

int Query(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  vxi11::Config config;
  long timeoutMs = kDefaultTimeoutMs;
  for (std::size_t i = 2; i < args.size(); ++i) {
    long value = 0;
    if (args[i] == "--pmap-port" && i + 1 < args.size() &&
        ParseNumber(args[++i].c_str(), 1, 65535, value)) {
      config.portmapperPort = static_cast<std::uint16_t>(value);
    } else if (args[i] == "--timeout" && i + 1 < args.size() &&
               ParseNumber(args[++i].c_str(), 1, 3600000, value)) {
      timeoutMs = value;
    } else {
      return Usage();
    }
  }
  // Every step gets the whole limit as its own; the watch below ends the query at the limit
  // however the steps add up.
  config.connectTimeoutMs = static_cast<int>(timeoutMs);
  config.ioTimeoutMs = static_cast<int>(timeoutMs);
  config.shutdownTimeoutMs = static_cast<int>(std::min(timeoutMs, 1000L));

  struct Outcome {
    std::mutex mu;
    std::condition_variable done;
    bool finished = false;
    int status = 1;
    std::string out, err;
  };
  auto outcome = std::make_shared<Outcome>();
  std::thread([outcome, config, address = args[0], command = args[1]] {
    std::string out, err;
    const int status = RunQuery(address, command, config, out, err);
    std::lock_guard<std::mutex> lock(outcome->mu);
    outcome->status = status;
    outcome->out = std::move(out);
    outcome->err = std::move(err);
    outcome->finished = true;
    outcome->done.notify_all();
  }).detach();

  std::unique_lock<std::mutex> lock(outcome->mu);
  if (!outcome->done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return outcome->finished; })) {
    std::cerr << "vxi11-tool: query: no complete answer within " << timeoutMs << " ms\n";
    std::cerr.flush();
    // The query still blocked in its call is abandoned with the process.
    std::_Exit(1);
  }
  std::cout << outcome->out;
  std::cerr << outcome->err;
  return outcome->status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  const auto asked = [&](const char* option) {
    return command == option || std::find(args.begin(), args.end(), option) != args.end();
  };
  if (asked("--help") || asked("-h")) {
    PrintUsage(std::cout);
    return 0;
  }
  if (asked("--version")) {
    std::cout << "vxi11-tool " << kUpdaterVersion << "\n";
    return 0;
  }
  if (command == "find") return Find(args);
  if (command == "query") return Query(args);
  return Usage();
}
