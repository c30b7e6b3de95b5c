#include "UpdaterFixture.h"
#include "app/HelpCommands.h"

#include <gtest/gtest.h>

namespace {

using HelpCommandsTest = UpdaterFixture;

TEST_F(HelpCommandsTest, HelpOpensItsFiles) {
  HelpClick(u);
  HelpClick(u);
  DoubleClickHelp(u, "/opt/updater/help");
  DoubleClickHelp(u, "/opt/updater/help/");
  EXPECT_EQ(ui.helpShown, QStringList({"VXI-11_VOruduv_Help.chm", "VXI-11_VOruduv_Help.chm",
                                       "/opt/updater/help/VXI-11update_help.chm",
                                       "/opt/updater/help/VXI-11update_help.chm"}));
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_EQ(ui.progress, "");
}

}  // namespace
