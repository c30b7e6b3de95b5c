/*
 * Sends window events through ProcedureEvents and checks one effect of each: a recorded library
 * call, or what the operator was shown or asked. Each table row pairs a handler call with its
 * expectation. The rows share one fixture, so the loop clears the recorded effects and sets the
 * link state anew before each handler runs.
 */
#include "UpdaterFixture.h"
#include "app/ProcedureEvents.h"

#include <QFileInfo>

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
  std::function<void(WindowEvents&)> handle;
  std::function<void()> expect;
};

TEST_F(ProcedureEventsTest, EachEventRunsItsProcedure) {
  ui.answers = {false};               // the update's confirmation is declined
  u.imageFolder = UNIT_FILES_FOLDER;  // good images: the confirmation is asked

  const EventCase cases[] = {
      {"Find Server", [](WindowEvents& e) { e.onFindServer(); },
       [this] { EXPECT_TRUE(called("findVXIserver")); }},
      {"Select and Create Link", [](WindowEvents& e) { e.onLink("192.168.0.254"); },
       [this] {
         // A failed ASSERT leaves only this lambda: front() is not reached on an empty list, and
         // the loop still goes on to the later events.
         ASSERT_TRUE(called("create_link"));
         EXPECT_EQ(lib.callTexts({"create_link"}).front(), "create_link(192.168.0.254, 0, 0, 0)");
       }},
      {"Prgm  Flash", [](WindowEvents& e) { e.onLdFlash(); },
       [this] {
         ASSERT_EQ(ui.messages.size(), 1u);
         EXPECT_EQ(ui.messages[0].kind, DecisionKind::ConfirmUpdate);
       }},
      {"Save +  Reboot", [](WindowEvents& e) { e.onReboot(); },
       [this] { EXPECT_TRUE(called("commit_config")); }},
      {"Help", [](WindowEvents& e) { e.onHelp(); },
       [this] {
         ASSERT_EQ(ui.helpShown.size(), 1u);
         // Only the file name is compared, since the folder is the image folder when that holds
         // the help file and the installed one otherwise.
         EXPECT_EQ(QFileInfo(QString::fromStdString(ui.helpShown[0])).fileName(),
                   "VXI-11_VOruduv_Help.chm");
       }},
      {"double-click", [](WindowEvents& e) { e.onDoubleClick(); },
       [this] {
         EXPECT_EQ(ui.helpShown,
                   std::vector<std::string>{"/opt/updater/help/VXI-11update_help.chm"});
       }},
      {"tick of Timer2", [](WindowEvents& e) { e.onTimerTick(); },
       [this] { EXPECT_TRUE(called("queryBusStatus")); }},
      {"Exit", [](WindowEvents& e) { e.onExit(); },
       [this] {
         EXPECT_TRUE(called("disconnectEth488"));
         EXPECT_TRUE(ui.ended);
       }},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.event);
    // called() searches the whole log, so a call left from an earlier event could satisfy a later
    // expectation.
    lib.clearCalls();
    ui.messages.clear();
    ui.helpShown.clear();
    state.deviceLinkId = 7;  // an idle command link, for the keep-alive
    u.traffic.sinceTick = false;
    c.handle(events);
    c.expect();
  }
}

}  // namespace
