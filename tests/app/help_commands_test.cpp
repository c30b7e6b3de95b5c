/*
 * Calls the two help commands directly on the fixture's procedure context and reads which file
 * names reached the presenter. Neither command may touch the library or write progress text.
 */
#include "UpdaterFixture.h"
#include "app/HelpCommands.h"

#include <gtest/gtest.h>

namespace {

using HelpCommandsTest = UpdaterFixture;

TEST_F(HelpCommandsTest, HelpOpensItsFiles) {
  HelpClick(u);
  HelpClick(u);
  // With or without a closing slash, the folder gives the same path with a single separator.
  DoubleClickHelp(u, "/opt/updater/help");
  DoubleClickHelp(u, "/opt/updater/help/");
  EXPECT_EQ(ui.helpShown,
            std::vector<std::string>({"VXI-11_VOruduv_Help.chm", "VXI-11_VOruduv_Help.chm",
                                      "/opt/updater/help/VXI-11update_help.chm",
                                      "/opt/updater/help/VXI-11update_help.chm"}));
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_EQ(ui.progress, "");
}

// A help folder's name in any characters reaches the window as the file system spells it.
TEST_F(HelpCommandsTest, AFolderBeyondLatin1IsHandedOnInTheFileSystemsEncoding) {
  // U+0394 has no Latin-1 byte; it must arrive as its two UTF-8 bytes, not as a question mark.
  DoubleClickHelp(u, QStringLiteral("/opt/\u0394/help"));
  ASSERT_EQ(ui.helpShown.size(), 1u);
  EXPECT_EQ(ui.helpShown[0], u8"/opt/\u0394/help/VXI-11update_help.chm");
}

}  // namespace
