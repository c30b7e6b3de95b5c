#include "UpdaterFixture.h"
#include "update/WebPageReload.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

using WebPageReloadTest = UpdaterFixture;

TEST_F(WebPageReloadTest, HandsTheLibraryTheNamesJoinedByColonsAndANul) {
  const StepOutcome out = ReloadWebPages(u);

  const std::string expected =
      "404.html:501.html:index.html:config.html:confirm.html:reboot.html:Rly.html:500.html:"
      "Vantrel-Logo.gif\0"s;
  ASSERT_EQ(lib.calls().size(), 1u);
  EXPECT_EQ(lib.calls()[0].args[0], expected);
  EXPECT_EQ(ui.progress, "Factory HTML pages sucessfully loaded into flash.");
  EXPECT_EQ(clock.pauses, (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(state.stage, UpdateStage::Flashed);
  EXPECT_TRUE(out.succeeded);
}

TEST_F(WebPageReloadTest, FailureEmptiesProgressAndDisablesSaveAndReboot) {
  ui.setButtonEnabled(WindowSurface::Button::Reboot, true);
  lib.script("flash_webservice", -1);
  const StepOutcome out = ReloadWebPages(u);

  EXPECT_EQ(ui.progress, "");
  EXPECT_EQ(ui.error, "Webservice flash save error-1 - Retry.");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_FALSE(ui.isEnabled(WindowSurface::Button::Reboot));
  EXPECT_EQ(state.stage, UpdateStage::None);
  EXPECT_EQ(clock.pauses, std::vector<double>{1.0});
  EXPECT_FALSE(out.succeeded);
  EXPECT_EQ(out.status, -1);
  EXPECT_EQ(out.errorLine, "Webservice flash save error-1 - Retry.");
}

}  // namespace
