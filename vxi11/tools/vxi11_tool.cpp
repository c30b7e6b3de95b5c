// vxi11-tool: find VXI-11 servers, or send one command to a server's "inst0".
//
//   vxi11-tool find [--target ADDR]... [--port P] [--wait MS] [--max N]
//   vxi11-tool query ADDR COMMAND [--pmap-port P] [--timeout MS]

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vxi11/Library.h"

namespace {

// The longest reply shown; a longer one is cut there, and the tool says so.
constexpr std::size_t kMaxReplyBytes = 16u * 1024 * 1024;
constexpr long kDefaultTimeoutMs = 10000;
// A search ends this long after the last answer, unless --wait says otherwise; it lasts at most
// kSearchSpanFactor times that, and never less than kLeastSearchMs.
constexpr long kDefaultWaitMs = 1000;
constexpr long kSearchSpanFactor = 3;
constexpr long kLeastSearchMs = 3000;
// Servers listed at most, unless --max says otherwise or more targets were named.
constexpr long kDefaultMaxListed = 20;

int Usage() {
  std::cerr << "usage: vxi11-tool find [--target ADDR]... [--port P] [--wait MS] [--max N]\n"
               "       vxi11-tool query ADDR COMMAND [--pmap-port P] [--timeout MS]\n"
               "\n"
               "find lists the servers that answer and fails when none does. Without --target\n"
               "it broadcasts on every network. It stops listening 1000 ms after the last\n"
               "answer: --wait MS listens longer for slow servers (the whole search lasts at\n"
               "most 3 x MS, at least 3000 ms). It lists at most 20 servers, or as many as\n"
               "targets were named, and says how many more answered; --max N lists up to N.\n"
               "query sends COMMAND to the server's inst0 and, when it holds a '?', prints\n"
               "the whole reply (at most 16 MiB; a longer one is cut and the tool fails).\n"
               "--timeout MS limits the whole query, connect and reply included\n"
               "(default 10000); a reply that came in time is printed even when closing the\n"
               "link takes longer.\n";
  return 2;
}

// A failed step, telling the unit's own error codes from the library's failures.
std::string FailureText(const char* what, std::int32_t result, std::int32_t serverCode) {
  std::string text = std::string("vxi11-tool: ") + what + ": " + vxi11::DescribeResult(result);
  if (result > 0) return text + " (server error " + std::to_string(result) + ")\n";
  text += " (library error " + std::to_string(result);
  if (result == vxi11::kServerCodeUndefined) {
    text += "; the server sent " + std::to_string(serverCode);
  }
  return text + ")\n";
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
  long waitMs = kDefaultWaitMs;
  long maxListed = 0;  // 0: the default
  for (std::size_t i = 0; i < args.size(); ++i) {
    long value = 0;
    if (args[i] == "--target" && i + 1 < args.size()) {
      config.discoveryTargets.push_back(args[++i]);
    } else if (args[i] == "--port" && i + 1 < args.size() &&
               ParseNumber(args[++i].c_str(), 1, 65535, value)) {
      config.discoveryPort = static_cast<std::uint16_t>(value);
    } else if (args[i] == "--wait" && i + 1 < args.size()) {
      if (!ParseNumber(args[++i].c_str(), 1, 600000, waitMs)) return Usage();
    } else if (args[i] == "--max" && i + 1 < args.size()) {
      if (!ParseNumber(args[++i].c_str(), 1, 1000000, maxListed)) return Usage();
    } else {
      return Usage();
    }
  }
  config.discoverySilenceMs = static_cast<int>(waitMs);
  config.discoveryMaxMs = static_cast<int>(std::max(kLeastSearchMs, kSearchSpanFactor * waitMs));
  if (maxListed == 0) {
    maxListed = std::max(kDefaultMaxListed, static_cast<long>(config.discoveryTargets.size()));
  }
  vxi11::Library library(config);
  std::string buffer(256, ' ');
  const std::int32_t count = library.findVXIserver(0, buffer);
  if (count < 0) {
    std::cerr << FailureText("find", count, library.lastServerCode());
    return 1;
  }
  if (count == 0) {
    std::cerr << "vxi11-tool: find: no server answered\n";
    return 1;
  }
  const std::int32_t listed = static_cast<std::int32_t>(std::min<long>(count, maxListed));
  for (std::int32_t i = 0; i < listed; ++i) {
    if (i > 0) {
      const std::int32_t result = library.findVXIserver(i, buffer);
      if (result != 0) {
        std::cerr << FailureText("find", result, library.lastServerCode());
        return 1;
      }
    }
    std::cout << Cut(buffer) << "\n";
  }
  if (listed < count) {
    std::cout.flush();
    const std::int32_t more = count - listed;
    std::cerr << "vxi11-tool: find: " << more << " more server" << (more == 1 ? "" : "s")
              << " answered (--max N lists more)\n";
  }
  return 0;
}

// What a query has to show, once it is known.
struct Answer {
  int status = 1;
  std::string out, err;
};

// Links to the server, sends the command and reads the reply. `answered` gets the outcome as
// soon as the reply (or, for a command, the write) is complete, before the links are closed;
// the return is the same outcome once they are.
Answer RunQuery(const std::string& address, const std::string& command, const vxi11::Config& config,
                const std::function<void(const Answer&)>& answered) {
  vxi11::Library library(config);
  std::int32_t interfaceLink = 0;
  std::int32_t deviceLink = 0;
  Answer answer;
  auto fail = [&](const char* what, std::int32_t result) {
    answer.err = FailureText(what, result, library.lastServerCode());
    return answer;
  };
  std::int32_t result = library.create_link(address, 0, 0, 0, interfaceLink);
  if (result != 0) return fail("connect", result);
  result = library.create_link("inst0", 0, 0, 0, deviceLink);
  if (result != 0) return fail("create_link inst0", result);
  result = library.device_write(deviceLink, 8, command);
  if (result != 0) return fail("write", result);
  answer.status = 0;
  if (command.find('?') != std::string::npos) {
    // One byte more than is shown tells a reply that fits from one that was cut; the reply's
    // memory grows with what arrives.
    result = library.device_read_reply(deviceLink, 0, kMaxReplyBytes + 1, '\n', answer.out);
    if (result != 0) {
      answer.out.clear();
      answer.status = 1;
      return fail("read", result);
    }
    if (answer.out.size() > kMaxReplyBytes) {
      answer.out.resize(kMaxReplyBytes);
      answer.err = "vxi11-tool: read: reply cut at " + std::to_string(kMaxReplyBytes) + " bytes\n";
      answer.status = 1;
    }
    if (answer.out.empty() || answer.out.back() != '\n') answer.out += "\n";
  }
  answered(answer);
  library.disconnectEth488();
  return answer;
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
    bool answered = false;  // the reply is complete
    bool finished = false;  // and the links are closed
    Answer answer;
  };
  auto outcome = std::make_shared<Outcome>();
  std::thread([outcome, config, address = args[0], command = args[1]] {
    const auto publish = [&outcome](const Answer& answer, bool finished) {
      std::lock_guard<std::mutex> lock(outcome->mu);
      outcome->answer = answer;
      outcome->answered = true;
      outcome->finished = finished;
      outcome->done.notify_all();
    };
    const Answer answer = RunQuery(address, command, config,
                                   [&](const Answer& answered) { publish(answered, false); });
    publish(answer, true);
  }).detach();

  std::unique_lock<std::mutex> lock(outcome->mu);
  const bool finished = outcome->done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                               [&] { return outcome->finished; });
  if (!outcome->answered) {
    std::cerr << "vxi11-tool: query: no complete answer within " << timeoutMs << " ms\n";
    std::cerr.flush();
    // The query still blocked in its call is abandoned with the process.
    std::_Exit(1);
  }
  // The reply first, so that a note below it on the same terminal comes after it.
  std::cout << outcome->answer.out << std::flush;
  std::cerr << outcome->answer.err;
  if (finished) return outcome->answer.status;
  // The answer came in time; only the closing of the link did not.
  std::cerr << "vxi11-tool: query: the link was not closed within " << timeoutMs
            << " ms (the answer above is complete)\n";
  std::cerr.flush();
  // The close still blocked in its call is abandoned with the process.
  std::_Exit(outcome->answer.status);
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
