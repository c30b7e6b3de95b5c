// vxi11-tool: find VXI-11 servers, or send one command to a server's "inst0".
//
//   vxi11-tool find [--target ADDR]... [--port P]
//   vxi11-tool query ADDR COMMAND [--pmap-port P] [--timeout MS]

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "vxi11/Library.h"

namespace {

constexpr std::size_t kReplyBufferBytes = 65536;

int Usage() {
  std::cerr << "usage: vxi11-tool find [--target ADDR]... [--port P]\n"
               "       vxi11-tool query ADDR COMMAND [--pmap-port P] [--timeout MS]\n";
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
  for (std::int32_t i = 0; i < count; ++i) {
    if (i > 0) {
      const std::int32_t result = library.findVXIserver(i, buffer);
      if (result != 0) return Fail("find", result);
    }
    std::cout << Cut(buffer) << "\n";
  }
  return 0;
}

int Query(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  vxi11::Config config;
  for (std::size_t i = 2; i < args.size(); ++i) {
    long value = 0;
    if (args[i] == "--pmap-port" && i + 1 < args.size() &&
        ParseNumber(args[++i].c_str(), 1, 65535, value)) {
      config.portmapperPort = static_cast<std::uint16_t>(value);
    } else if (args[i] == "--timeout" && i + 1 < args.size() &&
               ParseNumber(args[++i].c_str(), 1, 3600000, value)) {
      config.ioTimeoutMs = static_cast<int>(value);
    } else {
      return Usage();
    }
  }
  vxi11::Library library(config);
  std::int32_t interfaceLink = 0;
  std::int32_t deviceLink = 0;
  std::int32_t result = library.create_link(args[0], 0, 0, 0, interfaceLink);
  if (result != 0) return Fail("connect", result);
  result = library.create_link("inst0", 0, 0, 0, deviceLink);
  if (result != 0) return Fail("create_link inst0", result);
  result = library.device_write(deviceLink, 8, args[1]);
  if (result != 0) return Fail("write", result);
  if (args[1].find('?') != std::string::npos) {
    std::string buffer(kReplyBufferBytes, '\0');
    std::int32_t size = 0;
    result = library.device_read(deviceLink, 0, buffer, size, '\n');
    if (result != 0) return Fail("read", result);
    std::cout << buffer.substr(0, static_cast<std::size_t>(size));
    if (size == 0 || buffer[static_cast<std::size_t>(size) - 1] != '\n') std::cout << "\n";
  }
  library.disconnectEth488();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "find") return Find(args);
  if (command == "query") return Query(args);
  return Usage();
}
