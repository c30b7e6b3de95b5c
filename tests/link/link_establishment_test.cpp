#include "UpdaterFixture.h"
#include "link/LinkEstablishment.h"

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::string kTenSpaces(10, ' ');

// Records each wait at its place among the library calls.
class InterleavedClock : public FakeClock {
 public:
  explicit InterleavedClock(const FakeLibrary& lib) : lib_(lib) {}
  std::vector<std::size_t> callsBeforePause;
  void pause(double seconds) override {
    FakeClock::pause(seconds);
    callsBeforePause.push_back(lib_.calls().size());
  }

 private:
  const FakeLibrary& lib_;
};

class LinkTest : public UpdaterFixture {
 protected:
  LinkTest() {
    ui.serverBox = "192.168.0.254";
    ui.progress = "earlier";
    ui.linkLostShown = true;
    rec.budlink = 9;
  }

  InterleavedClock timedClock{lib};
  ProcedureContext timed{rec, ui, lib, timedClock};
};

TEST_F(LinkTest, ClickDropsTheOldLinkThenOpensInterfaceAndDeviceLinks) {
  EXPECT_TRUE(CreateLinkClick(u));

  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{
                                 "destroy_link(9)",
                                 "disconnectEth488()",
                                 "create_link(192.168.0.254, 0, 0, 0)",
                                 "interface_name(0, " + kTenSpaces + ")",
                                 "create_link(inst0, 0, 0, 0)",
                             }));
  EXPECT_EQ(rec.Linknum, 1);
  EXPECT_EQ(rec.LinknumI, 2);
  EXPECT_EQ(rec.budlink, 2);
  EXPECT_EQ(rec.MsgSentFlg, 1);
  EXPECT_EQ(rec.Er, 0);
  EXPECT_EQ(rec.Srvrstring, "192.168.0.254");
  EXPECT_EQ(ui.progress, "Link created to inst0");
  EXPECT_EQ(ui.count("progress"), 2);  // "Link created to 192.168.0.254", then the device
  EXPECT_FALSE(ui.linkLostShown);
  EXPECT_FALSE(ui.errorShown);
  EXPECT_TRUE(clock.pauses.empty());
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(LinkTest, RelinkPausesAroundTheDisconnectAndAppendsItsLine) {
  rec.budlink = 0;
  Relink(timed);

  EXPECT_EQ(lib.callTexts().front(), "disconnectEth488()");
  EXPECT_EQ(timedClock.pauses, (std::vector<double>{0.5, 0.5}));
  EXPECT_EQ(timedClock.callsBeforePause, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(rec.budlink, 2);
  EXPECT_EQ(rec.MsgSentFlg, 1);
  EXPECT_EQ(ui.progress, "earlier\r\nLink created to inst0");
  EXPECT_EQ(ui.count("progress"), 1);
}

TEST_F(LinkTest, RelinkPausesBeforeAndAfterDisconnectWhenItDropsALink) {
  Relink(timed);
  EXPECT_EQ(lib.callTexts()[0], "destroy_link(9)");
  EXPECT_EQ(lib.callTexts()[1], "disconnectEth488()");
  EXPECT_EQ(timedClock.callsBeforePause, (std::vector<std::size_t>{1, 2}));
}

struct EmptyServerCase {
  bool relink;
  const char* error;
};

void PrintTo(const EmptyServerCase& c, std::ostream* out) {
  *out << (c.relink ? "relink" : "click");
}

class EmptyServerTest : public LinkTest, public ::testing::WithParamInterface<EmptyServerCase> {};

TEST_P(EmptyServerTest, ShowsItsMessageAndOpensNothing) {
  ui.serverBox.clear();
  if (GetParam().relink) {
    Relink(u);
  } else {
    EXPECT_FALSE(CreateLinkClick(u));
  }
  EXPECT_EQ(ui.error, GetParam().error);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(lib.callTexts({"create_link"}).empty());
  EXPECT_EQ(rec.budlink, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EntryPoints, EmptyServerTest,
    ::testing::Values(EmptyServerCase{false, "No server selected - Select server and Retry"},
                      EmptyServerCase{true, "No server IP in combSrvrs.text"}));

class WrongAddressTest : public LinkTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WrongAddressTest, IsRefusedAfterTheDisconnectWithMessageThenBeep) {
  ui.serverBox = GetParam();
  EXPECT_FALSE(CreateLinkClick(u));

  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{"destroy_link(9)", "disconnectEth488()"}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Use LAN Reset button to reset IP adress to 192.168.0.254 before starting this update");
  EXPECT_EQ(ui.messages[0].title, "Wrong IP address to start update process");
  EXPECT_EQ(ui.messages[0].buttons, Reporter::MessageButtons::Ok);
  EXPECT_EQ(ui.events.back(), "beep");
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_FALSE(ui.errorShown);
  EXPECT_EQ(ui.count("error text"), 0);
  EXPECT_EQ(rec.budlink, 0);
}

INSTANTIATE_TEST_SUITE_P(Addresses, WrongAddressTest,
                         ::testing::Values(" 192.168.0.254", "192.168.0.254 ", "192.168.0.25",
                                           "10.0.0.1"));

struct FailureCase {
  int failingCall;  // 0 interface link, 1 interface name, 2 device link
  std::int32_t result;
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

  if (relink) {
    Relink(u);
  } else {
    EXPECT_FALSE(CreateLinkClick(u));
  }
  EXPECT_EQ(ui.error, c.error);
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(lib.calls().size(), c.calls);
  EXPECT_EQ(rec.budlink, 0);
  EXPECT_TRUE(rec.MsgSentFlg.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LinkFailureTest,
    ::testing::Combine(
        ::testing::Values(FailureCase{0, -1, "Create interface link error-1 - Retry", 3},
                          FailureCase{1, 0x00010005, "Interface name query error 5 - Retry", 4},
                          FailureCase{2, 3, "Create link to inst0 error 3 - Retry", 5}),
        ::testing::Bool()));

TEST_F(LinkTest, ClickAlertsWhenTheInterfaceIsNoInstrument) {
  lib.script("interface_name", FakeLibrary::Answer{0, std::string("gpib0") + '\0', {}});
  EXPECT_FALSE(CreateLinkClick(u));

  EXPECT_EQ(ui.progress, "Alert!  Interface name not inst0");
  EXPECT_EQ(ui.events.back(), "beep");
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(lib.callTexts({"create_link"}).size(), 1u);
  EXPECT_EQ(rec.budlink, 0);
}

TEST_F(LinkTest, RelinkStopsSilentlyWhenTheInterfaceIsNoInstrument) {
  lib.script("interface_name", FakeLibrary::Answer{0, "gpib0", {}});
  Relink(u);

  EXPECT_EQ(ui.progress, "earlier");
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_FALSE(ui.errorShown);
  EXPECT_EQ(lib.callTexts({"create_link"}).size(), 1u);
  EXPECT_EQ(rec.budlink, 0);
}

}  // namespace
