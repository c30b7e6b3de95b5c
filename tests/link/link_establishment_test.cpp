#include "FakeClock.h"
#include "FakeLibrary.h"
#include "FakePresenter.h"
#include "link/BenchChecklist.h"
#include "link/LinkEstablishment.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The blank name buffer as it appears in the recorded interface_name call, ten characters long.
const std::string kTenSpaces(10, ' ');
constexpr char kFactoryAddress[] = "192.168.0.254";

// Records each wait at its place among the library calls.
class InterleavedClock : public FakeClock {
 public:
  // Keeps a reference, so the library must outlive the clock.
  explicit InterleavedClock(const FakeLibrary& lib) : lib_(lib) {}
  // Entry i is the number of library calls already made when pause i was asked for: {1, 2} means
  // one wait after the first call and one after the second.
  std::vector<std::size_t> callsBeforePause;
  void pause(double seconds) override {
    // The override stores no duration itself; the base call is what fills `pauses`, which the
    // relink test compares with 0.5 and 0.5.
    FakeClock::pause(seconds);
    callsBeforePause.push_back(lib_.calls().size());
  }

 private:
  const FakeLibrary& lib_;
};

// A command link to the unit exists (9), the last search selected the factory default address,
// the Progress Window shows "earlier" and the link-lost notice is up.
class LinkTest : public ::testing::Test {
 protected:
  LinkTest() {
    u.display.selectServer(kFactoryAddress);
    u.display.setProgress("earlier");
    ui.linkLostShown = true;
    state.deviceLinkId = 9;
    ui.events.clear();
    ui.progressHistory.clear();
  }

  // The operator's click with the server box's text, or the update sequence's relink to the
  // selected server.
  LinkOutcome link(bool relink, const std::string& address = kFactoryAddress) {
    // Relink takes no address and uses the display's selection, so that has to be set first. The
    // events are cleared afterwards to keep this selection out of the test's record.
    if (relink) {
      u.display.selectServer(address);
      ui.events.clear();
      return Relink(u);
    }
    return LinkToServer(u, address);
  }

  FakePresenter ui;
  FakeLibrary lib;
  InterleavedClock clock{lib};
  UpdateSession u{ui, lib, clock};
  UnitState& state = u.state;
};

TEST_F(LinkTest, ClickDropsTheOldLinkThenOpensInterfaceAndDeviceLinks) {
  const LinkOutcome outcome = LinkToServer(u, kFactoryAddress);

  EXPECT_EQ(outcome.result, LinkResult::Linked);
  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{
                                 "destroy_link(9)",
                                 "disconnectEth488()",
                                 "create_link(192.168.0.254, 0, 0, 0)",
                                 "interface_name(0, " + kTenSpaces + ")",
                                 "create_link(inst0, 0, 0, 0)",
                             }));
  // The interface link got id 1, the device link id 2: the device link carries the commands.
  EXPECT_EQ(state.deviceLinkId, 2);
  EXPECT_TRUE(u.traffic.sinceTick);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(u.display.selectedServer(), kFactoryAddress);
  EXPECT_EQ(ui.progressHistory,
            (std::vector<std::string>{"Link created to 192.168.0.254", "Link created to inst0"}));
  EXPECT_FALSE(ui.linkLostShown);
  EXPECT_FALSE(ui.errorShown);
  EXPECT_TRUE(clock.pauses.empty());
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(LinkTest, ClickRemembersTheAddressItWasGiven) {
  // WrongAddressTest shows that a click refuses this address, yet it still becomes the selected
  // server.
  LinkToServer(u, "10.0.0.1");
  EXPECT_EQ(u.display.selectedServer(), "10.0.0.1");
  EXPECT_EQ(ui.count("server box 10.0.0.1"), 0);  // the operator's box already shows it
}

TEST_F(LinkTest, RelinkPausesAroundTheDisconnectAndAppendsItsLine) {
  state.deviceLinkId = 0;
  EXPECT_TRUE(Relink(u).linked());

  EXPECT_EQ(lib.callTexts().front(), "disconnectEth488()");
  EXPECT_EQ(lib.callTexts({"create_link"}).front(), "create_link(192.168.0.254, 0, 0, 0)");
  EXPECT_EQ(clock.pauses, (std::vector<double>{0.5, 0.5}));
  EXPECT_EQ(clock.callsBeforePause, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(state.deviceLinkId, 2);
  EXPECT_TRUE(u.traffic.sinceTick);
  EXPECT_EQ(ui.progress, "earlier\r\nLink created to inst0");
  EXPECT_EQ(ui.count("progress"), 1);
}

TEST_F(LinkTest, RelinkPausesBeforeAndAfterDisconnectWhenItDropsALink) {
  Relink(u);
  EXPECT_EQ(lib.callTexts()[0], "destroy_link(9)");
  EXPECT_EQ(lib.callTexts()[1], "disconnectEth488()");
  // Dropping link 9 is now call one and the disconnect call two, so the counts are one higher than
  // without a link.
  EXPECT_EQ(clock.callsBeforePause, (std::vector<std::size_t>{1, 2}));
}

// Both entry points refuse an empty address in the same way and differ in the message.
struct EmptyServerCase {
  bool relink;
  const char* error;
};

void PrintTo(const EmptyServerCase& c, std::ostream* out) {
  *out << (c.relink ? "relink" : "click");
}

class EmptyServerTest : public LinkTest, public ::testing::WithParamInterface<EmptyServerCase> {};

TEST_P(EmptyServerTest, ShowsItsMessageAndOpensNothing) {
  const LinkOutcome outcome = link(GetParam().relink, "");

  EXPECT_EQ(outcome.result, LinkResult::NoServer);
  EXPECT_EQ(outcome.errorLine, GetParam().error);
  EXPECT_EQ(ui.error, GetParam().error);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(lib.callTexts({"create_link"}).empty());
  EXPECT_EQ(state.deviceLinkId, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EntryPoints, EmptyServerTest,
    ::testing::Values(EmptyServerCase{false, "No server selected - Select server and Retry"},
                      EmptyServerCase{true, "No server IP in combSrvrs.text"}));

class WrongAddressTest : public LinkTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WrongAddressTest, IsRefusedAfterTheDisconnectWithMessageThenBeep) {
  EXPECT_EQ(LinkToServer(u, GetParam()).result, LinkResult::WrongAddress);

  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{"destroy_link(9)", "disconnectEth488()"}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Use LAN Reset button to reset IP adress to 192.168.0.254 before starting this update");
  EXPECT_EQ(ui.messages[0].title, "Wrong IP address to start update process");
  EXPECT_EQ(ui.messages[0].kind, DecisionKind::WrongAddress);
  EXPECT_EQ(ui.events.back(), "beep");
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_FALSE(ui.errorShown);
  EXPECT_EQ(ui.count("error text"), 0);
  EXPECT_EQ(state.deviceLinkId, 0);
}

// The address must match exactly: a leading blank, a trailing blank and a missing last digit are
// refused just like a different address.
INSTANTIATE_TEST_SUITE_P(Addresses, WrongAddressTest,
                         ::testing::Values(" 192.168.0.254", "192.168.0.254 ", "192.168.0.25",
                                           "10.0.0.1"));

// One failing step with its raw result, the status and text expected from it, and the total of
// library calls. That total includes destroy_link and disconnectEth488, so a failing interface
// link gives 3.
struct FailureCase {
  int failingCall;  // 0 interface link, 1 interface name, 2 device link
  std::int32_t result;
  std::int16_t status;
  const char* error;
  std::size_t calls;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.error;
}

class LinkFailureTest : public LinkTest,
                        public ::testing::WithParamInterface<std::tuple<FailureCase, bool>> {};

TEST_P(LinkFailureTest, ShowsTheStatusStopsAndLeavesNoCommandLink) {
  const auto& [c, relink] = GetParam();
  if (c.failingCall == 1) lib.script("interface_name", c.result);
  if (c.failingCall == 2) lib.script("create_link", 0);
  if (c.failingCall != 1) lib.script("create_link", c.result);

  const LinkOutcome outcome = link(relink);
  EXPECT_EQ(outcome.result, LinkResult::Failed);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.errorLine, c.error);
  EXPECT_EQ(ui.error, c.error);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(lib.calls().size(), c.calls);
  EXPECT_EQ(state.deviceLinkId, 0);
  EXPECT_FALSE(u.traffic.sinceTick);
  // The operator's link says what to check on the bench; a relink within the update leaves
  // the update's own lines.
  const std::string heading = BenchChecklist(BenchFailure::LinkFailed).front();
  EXPECT_EQ(ui.progress.rfind(heading, 0) == 0, !relink) << ui.progress;
  EXPECT_EQ(ui.progress.find("192.168.0.254 with its LAN reset button") != std::string::npos,
            !relink);
}

// Three cases times two entry points give six runs. In the second case 0x00010005 is an error
// because of its low sixteen bits, 5; the upper half does not show in the status.
INSTANTIATE_TEST_SUITE_P(
    Steps, LinkFailureTest,
    ::testing::Combine(
        ::testing::Values(FailureCase{0, -1, -1, "Create interface link error-1 - Retry", 3},
                          FailureCase{1, 0x00010005, 5, "Interface name query error 5 - Retry", 4},
                          FailureCase{2, 3, 3, "Create link to inst0 error 3 - Retry", 5}),
        ::testing::Bool()));

TEST_F(LinkTest, ClickAlertsWhenTheInterfaceIsNoInstrument) {
  lib.script("interface_name", FakeLibrary::Answer{0, std::string("gpib0") + '\0', {}});
  EXPECT_EQ(LinkToServer(u, kFactoryAddress).result, LinkResult::WrongInterfaceName);

  EXPECT_EQ(ui.progress, "Alert!  Interface name not inst0");
  EXPECT_EQ(ui.events.back(), "beep");
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(lib.callTexts({"create_link"}).size(), 1u);
  EXPECT_EQ(state.deviceLinkId, 0);
}

TEST_F(LinkTest, RelinkStopsSilentlyWhenTheInterfaceIsNoInstrument) {
  lib.script("interface_name", FakeLibrary::Answer{0, "gpib0", {}});
  EXPECT_EQ(Relink(u).result, LinkResult::WrongInterfaceName);

  EXPECT_EQ(ui.progress, "earlier");
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_FALSE(ui.errorShown);
  EXPECT_EQ(lib.callTexts({"create_link"}).size(), 1u);
  EXPECT_EQ(state.deviceLinkId, 0);
}

}  // namespace
