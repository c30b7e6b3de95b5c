// vxi11-tool as a user runs it, against a simulated unit on loopback.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "sim/UnitSimulator.h"
#include "vxi11/Library.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

ToolRun RunTool(const std::string& arguments) {
  ToolRun run;
  FILE* pipe = ::popen((std::string(VXI11_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[65536];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::UnitConfig config;
    config.bindAddress = "127.0.0.1";
    config.portmapperPort = 0;
    unit_ = std::make_unique<sim::UnitSimulator>(config);
    ASSERT_TRUE(unit_->start()) << unit_->lastError();
  }
  std::string pmapPort() const { return std::to_string(unit_->portmapperPort()); }

  std::unique_ptr<sim::UnitSimulator> unit_;
};

TEST_F(ToolTest, FindSaysSoAndFailsWhenNoServerAnswered) {
  unit_->setPortmapperSilent(true);
  const ToolRun run = RunTool("find --target 127.0.0.1 --port " + pmapPort());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "vxi11-tool: find: no server answered\n");

  unit_->setPortmapperSilent(false);
  const ToolRun found = RunTool("find --target 127.0.0.1 --port " + pmapPort());
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.output, "127.0.0.1\n");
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

  const ToolRun run = RunTool("query 127.0.0.1 'CAL:IDN?' --pmap-port " + pmapPort());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.size(), idn.size() + 1);
  EXPECT_EQ(run.output, idn + "\n");
}

TEST_F(ToolTest, TimeoutLimitsTheWholeQuery) {
  unit_->setReplyDelayMs(400);  // each of GETPORT, create_link, write and read
  const auto start = std::chrono::steady_clock::now();
  const ToolRun run =
      RunTool("query 127.0.0.1 'DIAG:IDN?' --timeout 1000 --pmap-port " + pmapPort());
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "vxi11-tool: query: no complete answer within 1000 ms\n");
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  EXPECT_GE(took, std::chrono::milliseconds(1000));
}

}  // namespace
