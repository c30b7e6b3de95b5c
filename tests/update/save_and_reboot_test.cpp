#include "FakeClock.h"
#include "FakeLibrary.h"
#include "FakePresenter.h"
#include "core/SystemConstants.h"
#include "update/SaveAndReboot.h"

#include <gtest/gtest.h>

namespace {

// A unit linked on command link 7 at the address the last search selected, "Prgm  Flash"
// enabled; the events start after that.
struct LinkedUnit {
  LinkedUnit() {
    u.state.deviceLinkId = 7;
    u.display.selectServer("192.168.0.254");
    ui.setButtonEnabled(WindowSurface::Button::LdFlash, true);
    ui.events.clear();
  }

  FakePresenter ui;
  FakeLibrary lib;
  FakeClock clock;
  UpdateSession u{ui, lib, clock};
};

TEST(SaveAndReboot, CommitsRebootsAndLetsGoOfTheLinks) {
  LinkedUnit unit;
  const StepOutcome out = SaveAndReboot(unit.u);

  EXPECT_TRUE(out.succeeded);
  EXPECT_EQ(unit.lib.callTexts(),
            (std::vector<std::string>{"commit_config()", "reboot()", "disconnectEth488()"}));
  EXPECT_EQ(unit.ui.progress, std::string("Changes saved") + kLineBreak +
                                  "Rebooting the unit now. Wait for the RDY LED to come back on" +
                                  kLineBreak +
                                  "Find and relink to the unit to complete the update process" +
                                  kLineBreak + "DO NOT EXIT THIS PROGRAM UNTIL TOLD TO DO SO");
  EXPECT_EQ(unit.u.state.deviceLinkId, 0);
  EXPECT_EQ(unit.ui.serverBox, "");
  EXPECT_EQ(unit.u.display.selectedServer(), "");
  // The cleared server box enables the link button again.
  EXPECT_EQ(unit.ui.events,
            (std::vector<std::string>{"error hidden", "progress", "refresh Progress", "progress",
                                      "progress", "progress", "progress", "refresh Progress",
                                      "button Link off", "button LdFlash off", "button Reboot off",
                                      "button Exit on", "server box ", "button Link on"}));
  EXPECT_EQ(unit.ui.beeps, 0);
}

// A front end without the window's controls gets the same commands and lines.
TEST(SaveAndReboot, WithoutAWindowTheSameCommandsAndLinesGo) {
  LinkedUnit unit;
  unit.ui.hasWindow = false;
  const StepOutcome out = SaveAndReboot(unit.u);

  EXPECT_TRUE(out.succeeded);
  EXPECT_EQ(unit.lib.callTexts(),
            (std::vector<std::string>{"commit_config()", "reboot()", "disconnectEth488()"}));
  EXPECT_EQ(unit.ui.events,
            (std::vector<std::string>{"error hidden", "progress", "refresh Progress", "progress",
                                      "progress", "progress", "progress", "refresh Progress",
                                      "server box "}));
  EXPECT_EQ(unit.u.state.deviceLinkId, 0);
}

TEST(SaveAndReboot, FailedCommandIsShownAndLinksStay) {
  struct Case {
    std::int32_t commit;
    std::int32_t reboot;
    std::int16_t status;
    const char* error;
    const char* progress;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {-1, 0, -1, "Device failed to save changes, Error-1", "", {"commit_config()"}},
      {5, 0, 5, "Device failed to save changes, Error 5", "", {"commit_config()"}},
      {0,
       9,
       9,
       "Device failed to reboot, Error 9",
       "Changes saved",
       {"commit_config()", "reboot()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    LinkedUnit unit;
    unit.lib.script("commit_config", c.commit);
    unit.lib.script("reboot", c.reboot);

    const StepOutcome out = SaveAndReboot(unit.u);

    EXPECT_EQ(unit.lib.callTexts(), c.calls);
    EXPECT_EQ(unit.ui.error, c.error);
    EXPECT_TRUE(unit.ui.errorShown);
    EXPECT_EQ(unit.ui.beeps, 1);
    EXPECT_EQ(unit.ui.progress, c.progress);
    EXPECT_EQ(unit.u.state.deviceLinkId, 7);
    EXPECT_EQ(unit.ui.serverBox, "192.168.0.254");
    EXPECT_TRUE(unit.ui.isEnabled(WindowSurface::Button::LdFlash));
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.errorLine, c.error);
  }
}

}  // namespace
