#include "UpdaterFixture.h"
#include "update/SaveAndReboot.h"

#include <gtest/gtest.h>

namespace {

class SaveAndRebootTest : public UpdaterFixture {
 protected:
  SaveAndRebootTest() {
    rec.budlink = 7;
    ui.serverBox = "192.168.0.254";
    ui.setButtonEnabled(Reporter::Button::LdFlash, true);
    ui.events.clear();
  }
};

TEST_F(SaveAndRebootTest, CommitsRebootsAndLetsGoOfTheLinks) {
  RebootClick(u);

  EXPECT_EQ(lib.callTexts(),
            (std::vector<std::string>{"commit_config()", "reboot()", "disconnectEth488()"}));
  EXPECT_EQ(
      ui.progress,
      QStringList({"Changes saved", "Rebooting the unit now. Wait for the RDY LED to come back on",
                   "Find and relink to the unit to complete the update process",
                   "DO NOT EXIT THIS PROGRAM UNTIL TOLD TO DO SO"})
          .join(rec.NL));
  EXPECT_EQ(rec.budlink, 0);
  EXPECT_EQ(rec.Er, 0);
  EXPECT_EQ(ui.serverBox, "");
  // The cleared server box enables the link button again.
  EXPECT_EQ(ui.events,
            (std::vector<std::string>{"error hidden", "progress", "refresh Progress", "progress",
                                      "progress", "progress", "progress", "refresh Progress",
                                      "button Link off", "button LdFlash off", "button Reboot off",
                                      "button Exit on", "server box ", "button Link on"}));
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(SaveAndRebootTest, FailedCommandIsShownAndLinksStay) {
  struct Case {
    std::int32_t commit;
    std::int32_t reboot;
    const char* error;
    const char* progress;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {-1, 0, "Device failed to save changes, Error-1", "", {"commit_config()"}},
      {5, 0, "Device failed to save changes, Error 5", "", {"commit_config()"}},
      {0, 9, "Device failed to reboot, Error 9", "Changes saved", {"commit_config()", "reboot()"}},
  };
  for (const Case& c : cases) {
    lib = FakeLibrary{};
    ui.progress.clear();
    ui.beeps = 0;
    lib.script("commit_config", c.commit);
    lib.script("reboot", c.reboot);

    RebootClick(u);

    EXPECT_EQ(lib.callTexts(), c.calls) << c.error;
    EXPECT_EQ(ui.error, c.error);
    EXPECT_TRUE(ui.errorShown);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(ui.progress, c.progress);
    EXPECT_EQ(rec.budlink, 7);
    EXPECT_EQ(ui.serverBox, "192.168.0.254");
    EXPECT_TRUE(ui.isEnabled(Reporter::Button::LdFlash));
  }
}

}  // namespace
