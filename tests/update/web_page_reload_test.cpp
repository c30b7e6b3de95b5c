#include "UpdaterFixture.h"
#include "update/WebPageList.h"
#include "update/WebPageReload.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

using WebPageReloadTest = UpdaterFixture;

TEST_F(WebPageReloadTest, HandsTheLibraryTheNamesJoinedByColonsAndANul) {
  rec.UpdateState = 0;
  LdHTML(u);

  const std::string expected =
      "404.html:501.html:index.html:config.html:confirm.html:reboot.html:Rly.html:500.html:"
      "Vantrel-Logo.gif\0"s;
  ASSERT_EQ(lib.calls().size(), 1u);
  EXPECT_EQ(lib.calls()[0].args[0], expected);
  EXPECT_EQ(ui.progress, "Factory HTML pages sucessfully loaded into flash.");
  EXPECT_EQ(clock.pauses, (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(rec.UpdateState, 2);
}

TEST_F(WebPageReloadTest, ListNeverReadsPastTheRecordsSlots) {
  rec.HTMLcnt = 1;
  EXPECT_EQ(WebPageList(rec), QString::fromLatin1("404.html\0", 9));
  rec.HTMLcnt = 0;
  EXPECT_EQ(WebPageList(rec), QString(QChar(u'\0')));
  rec.HTMLcnt = 40;
  EXPECT_EQ(WebPageList(rec).count(QLatin1Char(':')), UpdateRecord::kHtmlNameSlots - 1);
}

TEST_F(WebPageReloadTest, FailureEmptiesProgressAndDisablesSaveAndReboot) {
  ui.setButtonEnabled(Reporter::Button::Reboot, true);
  rec.UpdateState = 0;
  lib.script("flash_webservice", -1);
  LdHTML(u);

  EXPECT_EQ(ui.progress, "");
  EXPECT_EQ(ui.error, "Webservice flash save error-1 - Retry.");
  EXPECT_TRUE(ui.errorShown);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_FALSE(ui.isEnabled(Reporter::Button::Reboot));
  EXPECT_EQ(rec.UpdateState, 0);
  EXPECT_EQ(clock.pauses, std::vector<double>{1.0});
}

}  // namespace
