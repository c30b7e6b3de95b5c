#include "UpdaterFixture.h"
#include "app/HelpCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using HelpCommandsTest = UpdaterFixture;

TEST_F(HelpCommandsTest, HelpOpensItsFiles) {
  DoubleClickHelp(u, "/opt/updater/help");
  DoubleClickHelp(u, "/opt/updater/help/");
  EXPECT_EQ(ui.helpShown, std::vector<std::string>({"/opt/updater/help/VXI-11update_help.chm",
                                                    "/opt/updater/help/VXI-11update_help.chm"}));
  EXPECT_TRUE(lib.calls().empty());
  EXPECT_EQ(ui.progress, "");
}

// "Help" opens the help file of the files folder (--files) when it holds one, and otherwise
// the installed one, whatever the working folder.
TEST_F(HelpCommandsTest, HelpFollowsTheFilesFolderAndFallsBackToTheInstalledHelp) {
  QTemporaryDir withHelp;
  QTemporaryDir withoutHelp;
  QFile file(QDir(withHelp.path()).filePath(ProgramHelpFileName()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  u.imageFolder = withHelp.path().toStdString();
  HelpClick(u, "/opt/updater/help");
  u.imageFolder = withoutHelp.path().toStdString();
  HelpClick(u, "/opt/updater/help");
  EXPECT_EQ(ui.helpShown,
            std::vector<std::string>({QFileInfo(file).absoluteFilePath().toStdString(),
                                      "/opt/updater/help/VXI-11_VOruduv_Help.chm"}));
}

// A help folder's name in any characters reaches the window as the file system spells it.
TEST_F(HelpCommandsTest, AFolderBeyondLatin1IsHandedOnInTheFileSystemsEncoding) {
  // U+0394 has no Latin-1 byte; it must arrive as its two UTF-8 bytes, not as a question mark.
  DoubleClickHelp(u, QStringLiteral("/opt/\u0394/help"));
  ASSERT_EQ(ui.helpShown.size(), 1u);
  EXPECT_EQ(ui.helpShown[0], u8"/opt/\u0394/help/VXI-11update_help.chm");
}

}  // namespace
