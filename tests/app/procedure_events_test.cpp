#include "UpdaterFixture.h"
#include "app/ProcedureEvents.h"

#include <algorithm>
#include <functional>

namespace {

class ProcedureEventsTest : public UpdaterFixture {
 protected:
  bool called(const std::string& op) const {
    const auto& calls = lib.calls();
    return std::any_of(calls.begin(), calls.end(), [&](const auto& c) { return c.op == op; });
  }

  ProcedureEvents events{u, QStringLiteral("/opt/updater/help")};
};

struct EventCase {
  const char* event;
  void (WindowEvents::*handler)();
  std::function<void()> expect;
};

TEST_F(ProcedureEventsTest, EachEventRunsItsProcedure) {
  ui.serverBox = QStringLiteral("192.168.0.254");
  ui.answers = {Reporter::Answer::Cancel};  // the update's confirmation is declined

  const EventCase cases[] = {
      {"Find Server", &WindowEvents::onFindServer,
       [this] { EXPECT_TRUE(called("findVXIserver")); }},
      {"Select and Create Link", &WindowEvents::onLink,
       [this] { EXPECT_TRUE(called("create_link")); }},
      {"Prgm  Flash", &WindowEvents::onLdFlash,
       [this] {
         ASSERT_EQ(ui.messages.size(), 1u);
         EXPECT_EQ(ui.messages[0].buttons, Reporter::MessageButtons::OkCancel);
       }},
      {"Save +  Reboot", &WindowEvents::onReboot, [this] { EXPECT_TRUE(called("commit_config")); }},
      {"Help", &WindowEvents::onHelp,
       [this] { EXPECT_EQ(ui.helpShown, QStringList{"VXI-11_VOruduv_Help.chm"}); }},
      {"double-click", &WindowEvents::onDoubleClick,
       [this] { EXPECT_EQ(ui.helpShown, QStringList{"/opt/updater/help/VXI-11update_help.chm"}); }},
      {"tick of Timer2", &WindowEvents::onTimerTick,
       [this] { EXPECT_TRUE(called("queryBusStatus")); }},
      {"Exit", &WindowEvents::onExit,
       [this] {
         EXPECT_TRUE(called("disconnectEth488"));
         EXPECT_TRUE(ui.ended);
       }},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.event);
    lib.clearCalls();
    ui.messages.clear();
    ui.helpShown.clear();
    rec.budlink = 7;  // an idle command link, for the keep-alive
    rec.MsgSentFlg = 0;
    (events.*c.handler)();
    c.expect();
  }
}

}  // namespace
