// vxi11-tool as a user runs it, against a simulated unit on loopback.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sim/UnitSimulator.h"
#include "vxi11/Library.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string output;  // stdout and stderr together
  long peakKb = 0;     // the tool's largest resident size, when measured
};

// GNU time measures the tool from a process of its own: a child of this process would count
// this process's memory, which it had until it ran the tool, as its own.
constexpr char kTimeProgram[] = "/usr/bin/time";

// Runs the tool; with `measurePeak`, under GNU time, which writes the peak into a file.
ToolRun RunTool(const std::vector<std::string>& arguments, bool measurePeak = false) {
  ToolRun run;
  char peakFile[] = "/tmp/vxi11-tool-peak-XXXXXX";
  std::vector<std::string> words;
  if (measurePeak) {
    const int fd = ::mkstemp(peakFile);
    if (fd < 0) return run;
    ::close(fd);
    words = {kTimeProgram, "-f", "%M", "-o", peakFile};
  }
  words.push_back(VXI11_TOOL);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeEnds[1], 1);
    ::dup2(pipeEnds[1], 2);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  char chunk[65536];
  ssize_t n = 0;
  while ((n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0) {
    run.output.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  if (measurePeak) {
    // The figure is the last line (a failed command's exit status may come first).
    std::ifstream file(peakFile);
    for (std::string line; std::getline(file, line);) run.peakKb = std::atol(line.c_str());
    std::remove(peakFile);
  }
  return run;
}

const char kIdn[] = "Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15\n";

std::unique_ptr<sim::UnitSimulator> StartUnit(const std::string& address = "127.0.0.1",
                                              std::uint16_t portmapperPort = 0) {
  sim::UnitConfig config;
  config.bindAddress = address;
  config.portmapperPort = portmapperPort;
  auto unit = std::make_unique<sim::UnitSimulator>(config);
  EXPECT_TRUE(unit->start()) << unit->lastError();
  return unit;
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override { unit_ = StartUnit(); }
  std::string pmapPort() const { return std::to_string(unit_->portmapperPort()); }

  std::unique_ptr<sim::UnitSimulator> unit_;
};

TEST_F(ToolTest, FindSaysSoAndFailsWhenNoServerAnswered) {
  unit_->setPortmapperSilent(true);
  const ToolRun run = RunTool({"find", "--target", "127.0.0.1", "--port", pmapPort()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "vxi11-tool: find: no server answered\n");

  unit_->setPortmapperSilent(false);
  const ToolRun found = RunTool({"find", "--target", "127.0.0.1", "--port", pmapPort()});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.output, "127.0.0.1\n");
}

TEST_F(ToolTest, FindWaitsLongerForASlowServerWhenAsked) {
  // Each case on a unit of its own: a slow unit still answers the last case's probes.
  struct Case {
    std::vector<std::string> wait;
    int status;
    const char* output;
  };
  const Case cases[] = {
      {{}, 1, "vxi11-tool: find: no server answered\n"},
      {{"--wait", "2500"}, 0, "127.0.0.1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait.empty() ? "default" : c.wait[1]);
    auto slow = StartUnit();
    slow->setReplyDelayMs(1600);  // the default search is over after 1250 ms of silence
    std::vector<std::string> args = {"find", "--target", "127.0.0.1", "--port",
                                     std::to_string(slow->portmapperPort())};
    args.insert(args.end(), c.wait.begin(), c.wait.end());
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.output);
  }
}

TEST_F(ToolTest, QueryPrintsALongReplyWhole) {
  const std::string idn(200000, 'x');
  vxi11::Config config;
  config.portmapperPort = unit_->portmapperPort();
  vxi11::Library library(config);
  std::int32_t connection = 0;
  std::int32_t link = 0;
  ASSERT_EQ(library.create_link("127.0.0.1", 0, 0, 0, connection), 0);
  ASSERT_EQ(library.create_link("inst0", 0, 0, 0, link), 0);
  ASSERT_EQ(library.device_write(link, 8, "CAL:IDN " + idn + "\n"), 0);

  const ToolRun run = RunTool({"query", "127.0.0.1", "CAL:IDN?", "--pmap-port", pmapPort()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.size(), idn.size() + 1);
  EXPECT_EQ(run.output, idn + "\n");
}

TEST_F(ToolTest, TimeoutLimitsTheWholeQuery) {
  unit_->setReplyDelayMs(400);  // each of GETPORT, create_link, write and read
  const auto start = std::chrono::steady_clock::now();
  const ToolRun run =
      RunTool({"query", "127.0.0.1", "DIAG:IDN?", "--timeout", "1000", "--pmap-port", pmapPort()});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "vxi11-tool: query: no complete answer within 1000 ms\n");
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  EXPECT_GE(took, std::chrono::milliseconds(1000));
}

// A query against a unit that misbehaves, as the tool shows it.
struct ToolCase {
  const char* name;
  void (*arm)(sim::UnitSimulator& unit);
  std::vector<std::string> args;  // after "query 127.0.0.1"
  int status;
  std::string output;
  long maxGrowthKb;  // > 0: peak memory at most this far above a run that does nothing
};

void PrintTo(const ToolCase& c, std::ostream* out) {
  *out << c.name;
}

class ToolAgainstAUnit : public ToolTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ToolAgainstAUnit, ShowsWhatHappened) {
  const ToolCase& c = GetParam();
  if (c.arm != nullptr) c.arm(*unit_);
  std::vector<std::string> args = {"query", "127.0.0.1"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(), {"--pmap-port", pmapPort()});
  const bool measure = c.maxGrowthKb > 0;
  const ToolRun run = RunTool(args, measure);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.output, c.output);
  if (measure) {
    const ToolRun idle = RunTool({}, true);
    ASSERT_GT(idle.peakKb, 0) << "no peak measured: is " << kTimeProgram << " there?";
    EXPECT_LT(run.peakKb - idle.peakKb, c.maxGrowthKb)
        << "query " << run.peakKb << " KiB, a run that does nothing " << idle.peakKb << " KiB";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolAgainstAUnit,
    ::testing::Values(
        // The reply comes after 4 x 400 ms, within the 1800 ms; closing the link takes 400 more.
        ToolCase{"reply_shown_when_the_close_is_slow",
                 [](sim::UnitSimulator& u) { u.setReplyDelayMs(400); },
                 {"DIAG:IDN?", "--timeout", "1800"},
                 0,
                 std::string(kIdn) +
                     "vxi11-tool: query: the link was not closed within 1800 ms (the answer "
                     "above is complete)\n",
                 0},
        ToolCase{"server_code_kept_apart_from_the_librarys",
                 [](sim::UnitSimulator& u) { u.failOperation(sim::Operation::DeviceRead, -5); },
                 {"DIAG:IDN?"},
                 1,
                 "vxi11-tool: read: the server sent an error code outside 1 to 32767 (library "
                 "error -27; the server sent -5)\n",
                 0},
        ToolCase{"server_code_named_as_the_servers",
                 [](sim::UnitSimulator& u) { u.failOperation(sim::Operation::CreateLink, 9); },
                 {"DIAG:IDN?"},
                 1,
                 "vxi11-tool: create_link inst0: out of resources (server error 9)\n",
                 0},
        // The reply's memory grows with the reply: not 16 MiB for 60 bytes.
        ToolCase{"short_reply_in_little_memory", nullptr, {"DIAG:IDN?"}, 0, kIdn, 4096}),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

// Broadcasts only inside a private network namespace holding only loopback (see the
// vxi11_tool_broadcast test in CMakeLists.txt); skipped anywhere else.
TEST(ToolBroadcast, ListsAtMostTheCapAndSaysHowManyMoreAnswered) {
  if (std::getenv("VXI11_PRIVATE_NETNS") == nullptr) GTEST_SKIP() << "needs a private netns";
  std::vector<std::unique_ptr<sim::UnitSimulator>> units;
  for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    units.push_back(StartUnit(address, 111));
  }
  const ToolRun capped = RunTool({"find", "--target", "127.255.255.255", "--max", "2"});
  EXPECT_EQ(capped.status, 0);
  const std::string more = "vxi11-tool: find: 1 more server answered (--max N lists more)\n";
  ASSERT_GT(capped.output.size(), more.size());
  EXPECT_EQ(capped.output.substr(capped.output.size() - more.size()), more);
  EXPECT_EQ(std::count(capped.output.begin(), capped.output.end(), '\n'), 3);

  const ToolRun all = RunTool({"find", "--target", "127.255.255.255"});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(std::count(all.output.begin(), all.output.end(), '\n'), 3);
  EXPECT_EQ(all.output.find("more"), std::string::npos);
}

}  // namespace
