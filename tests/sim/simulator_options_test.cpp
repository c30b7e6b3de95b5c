#include "SimulatorOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim {
namespace {

TEST(SimulatorOptions, SetsTheUnitAndItsFaults) {
  SimulatorOptions o;
  std::string error;
  ASSERT_TRUE(ParseSimulatorOptions(
      {"--address", "127.0.0.3", "--portmapper-port", "0", "--serial", "12345678", "--locked",
       "--raw-idn", " Vantrel Electronics, 6210, 1234567, Rev 00.07", "--max-recv-size", "4096",
       "--fail", "transfer_end=31", "--fail-area", "-1=17", "--reboot-return", "late:1500",
       "--drop-transfer-after", "100"},
      o, error))
      << error;
  EXPECT_EQ(o.config.bindAddress, "127.0.0.3");
  EXPECT_EQ(o.config.portmapperPort, 0);
  EXPECT_EQ(o.config.state.serial, "12345678");
  EXPECT_TRUE(o.config.state.calLocked);
  EXPECT_EQ(o.config.state.rawIdn, " Vantrel Electronics, 6210, 1234567, Rev 00.07");
  EXPECT_EQ(o.config.maxRecvSize, 4096u);
  EXPECT_EQ(o.failures.at(Operation::TransferEnd), 31);
  EXPECT_EQ(o.areaFailures.at(-1), 17);
  EXPECT_EQ(o.rebootReturn, RebootReturn::Late);
  EXPECT_EQ(o.rebootLateExtraMs, 1500);
  EXPECT_EQ(o.dropTransferAfterBytes, 100);
}

TEST(SimulatorOptions, RefusesCommandsByHeaderAndTakesTextsByteForByte) {
  SimulatorOptions o;
  std::string error;
  ASSERT_TRUE(ParseSimulatorOptions({"--fail-command", "DIAG:SN=-203", "--fail-command",
                                     "cal:idn=5", "--mac", "00-0d-3f-12-34-56", "--user-idn",
                                     "Pr\374fplatz 3"},
                                    o, error))
      << error;
  EXPECT_EQ(o.commandFailures, (std::map<std::string, int>{{"DIAG:SN", -203}, {"cal:idn", 5}}));
  EXPECT_EQ(o.config.state.mac, "00-0d-3f-12-34-56");
  EXPECT_EQ(o.config.state.userIdn, "Pr\374fplatz 3");
}

TEST(SimulatorOptions, RefusesBadInput) {
  const std::vector<std::vector<std::string>> cases = {
      {"--portmapper-port", "65536"}, {"--max-recv-size", "512"},  {"--fail", "nothing=3"},
      {"--fail", "reboot"},           {"--reboot-return", "soon"}, {"--serial"},
      {"--colour", "blue"},           {"--fail-command", "DIAG:SN"}, {"--fail-command", "=5"},
      {"--fail-command", "DIAG SN=5"},
  };
  for (const auto& args : cases) {
    SimulatorOptions o;
    std::string error;
    EXPECT_FALSE(ParseSimulatorOptions(args, o, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace sim
