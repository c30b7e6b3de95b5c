#include "UpdaterFixture.h"
#include "link/KeepAlive.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using KeepAliveTest = UpdaterFixture;

TEST_F(KeepAliveTest, IdleLinkIsProbedOnlyAtTheTickAfterAWholeQuietInterval) {
  state.deviceLinkId = 4;
  u.traffic.sinceTick = true;

  KeepAliveTick(u);
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_FALSE(u.traffic.sinceTick);

  KeepAliveTick(u);
  EXPECT_EQ(lib.callTexts(), std::vector<std::string>{"queryBusStatus(4, 1, 0)"});
  EXPECT_FALSE(u.traffic.sinceTick);
}

TEST_F(KeepAliveTest, NoLinkNoProbe) {
  KeepAliveTick(u);
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_FALSE(u.traffic.sinceTick);
}

// Every field of the state, so that a difference names the field.
std::string Fields(const UnitState& r) {
  std::ostringstream out;
  out << "deviceLinkId=" << r.deviceLinkId << " stage=" << static_cast<int>(r.stage)
      << " identificationBefore=" << r.before.identification
      << " identificationAfter=" << r.identificationAfter
      << " serialNumber=" << r.before.serialNumber << " macAddress=" << r.before.macAddress
      << " hasUserIdentification=" << r.before.hasUserIdentification
      << " userIdentification=" << r.before.userIdentification << " wasLocked=" << r.before.locked;
  return out.str();
}

std::string Shown(const OperatorDisplay& d) {
  return "progress=" + d.progress() + " error=" + d.errorLine() +
         (d.errorShown() ? " (shown)" : " (hidden)") + " response=" + d.serverResponse() +
         " server=" + d.selectedServer();
}

// A tick that falls due while the update waits at a question (here after the flash, with a
// failed save on the error line) must leave the update exactly as it was, even when the
// probe fails: the update decides from the replies its own commands returned when it goes on.
TEST_F(KeepAliveTest, FailedProbeLeavesTheUpdateAsItWas) {
  state.deviceLinkId = 4;
  state.stage = UpdateStage::Flashed;
  state.before.identification = "Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15";
  state.before.serialNumber = "1234567";
  state.before.macAddress = "00-0B-5A-01-02-03";
  state.before.hasUserIdentification = true;
  state.before.userIdentification = "Bench 3";
  state.before.locked = true;
  u.display.setProgress("Flash Loaded");
  u.display.showError("device Write Error 3 CmdStr$= *SAV 0");
  u.display.selectServer("192.168.0.254");
  const std::string stateBefore = Fields(state);
  const std::string shownBefore = Shown(u.display);
  ui.events.clear();

  lib.script("queryBusStatus", 0x00020011);
  KeepAliveTick(u);

  EXPECT_EQ(lib.callTexts(), std::vector<std::string>{"queryBusStatus(4, 1, 0)"});
  EXPECT_EQ(Fields(state), stateBefore);
  EXPECT_EQ(Shown(u.display), shownBefore);
  EXPECT_TRUE(ui.events.empty());
}

}  // namespace
