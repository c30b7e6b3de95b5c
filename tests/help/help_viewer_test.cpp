/*
 * Checks how the help file reaches a viewer, with shell scripts as the external programs and a
 * recorder for desktop openings. Each viewer case writes its scripts into a temporary bin folder,
 * makes that folder the whole PATH, calls OpenHelpFile and then looks at what a script recorded,
 * what the desktop was asked to open and what the operator was told. A viewer script runs as a
 * process of its own, so its record is waited for. PATH and the current folder belong to the whole
 * test process and are put back before a case ends.
 */
#include "FileOpenings.h"
#include "QtTestApplication.h"
#include "app/HelpCommands.h"
#include "app/HelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A PATH of one folder holding only the programs a case gives, restored afterwards.
class ScopedPath {
 public:
  explicit ScopedPath(const QString& folder) : saved_(qgetenv("PATH")) {
    qputenv("PATH", QFile::encodeName(folder));
  }
  ~ScopedPath() { qputenv("PATH", saved_); }

 private:
  QByteArray saved_;
};

void WriteScript(const QString& path, const QByteArray& body) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\n" + body);
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString WaitForFileText(const QString& path) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000) {
    QFile file(path);
    // The shell creates the record empty before printf fills it, so an empty file counts as not
    // yet written. After five seconds the empty result fails the caller's comparison.
    if (file.open(QIODevice::ReadOnly) && file.size() > 0) return QString::fromUtf8(file.readAll());
    QThread::msleep(20);
  }
  return QString();
}

class HelpViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(QDir(work.path()).mkpath("bin"));
    ASSERT_TRUE(QDir(work.path()).mkpath("help"));
    bin = work.filePath("bin");
    help = work.filePath("help/VXI-11update_help.chm");
    QFile file(help);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ITSF");
  }

  // What the viewer told the operator, one text a message box.
  HelpProblemBox ask() {
    return [this](const QString& text) { told << text; };
  }

  QTemporaryDir work;
  QString bin;
  QString help;
  QStringList told;
  FileOpenings desktop;
};

TEST_F(HelpViewerTest, AChmViewerOnThePathOpensTheFileByItsFullPath) {
  const QString record = work.filePath("viewer-args");
  // "$*" joins all arguments, so an extra one would show in the record. printf is built into the
  // common shells and needs no PATH, which holds only bin.
  WriteScript(bin + "/xchm", "printf '%s' \"$*\" > '" + QFile::encodeName(record) + "'\n");
  ScopedPath path(bin);
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(work.filePath("help")));
  OpenHelpFile("VXI-11update_help.chm", ask());  // a bare name, as "Help" gives it
  QDir::setCurrent(saved);
  EXPECT_EQ(WaitForFileText(record), QFileInfo(help).absoluteFilePath());
  EXPECT_TRUE(told.isEmpty());
  EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(HelpViewerTest, WithoutAChmViewerTheDesktopOpensItOnlyWhenItNamesOne) {
  struct Case {
    const char* name;
    QByteArray mimeQuery;  // body of the desktop's type query; empty: no query program
    bool desktopOpens;
  };
  const Case cases[] = {
      {"desktop names a viewer", "echo chmviewer.desktop\n", true},
      {"desktop names none", "exit 0\n", false},
      {"desktop query fails", "exit 4\n", false},
      {"no desktop query", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the script of the case before, so the last case really has no query program.
    QFile::remove(bin + "/xdg-mime");
    if (!c.mimeQuery.isEmpty()) WriteScript(bin + "/xdg-mime", c.mimeQuery);
    ScopedPath path(bin);
    told.clear();
    desktop.opened.clear();
    OpenHelpFile(help, ask());
    if (c.desktopOpens) {
      ASSERT_EQ(desktop.opened.size(), 1);
      EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(help));
      EXPECT_TRUE(told.isEmpty());
    } else {
      EXPECT_TRUE(desktop.opened.isEmpty());
      // The window shows it in a box with its title and OK (window_dialogs_test).
      EXPECT_EQ(told, QStringList{"No viewer could open the help file " + help + "."});
    }
  }
}

TEST_F(HelpViewerTest, AMissingFileIsNamedWithItsFullPathAndNoViewerStarts) {
  const QString record = work.filePath("viewer-args");
  // The viewer is on the PATH, so only the missing file can keep it from starting.
  WriteScript(bin + "/xchm", "printf '%s' \"$*\" > '" + QFile::encodeName(record) + "'\n");
  ScopedPath path(bin);
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(work.path()));
  OpenHelpFile("VXI-11_VOruduv_Help.chm", ask());
  QDir::setCurrent(saved);
  EXPECT_EQ(told, QStringList{"The help file " +
                              QDir(work.path()).absoluteFilePath("VXI-11_VOruduv_Help.chm") +
                              " does not exist."});
  // An absent file cannot be waited for, so a viewer started by mistake gets 200 ms to leave its
  // record.
  QThread::msleep(200);
  EXPECT_FALSE(QFile::exists(record));
}

TEST(HelpFolderTest, ARelativeFolderIsTakenFromTheProgramsFolder) {
  // The leading .. takes off bin: /opt/x/usr/bin with ../share gives /opt/x/usr/share. An absolute
  // folder comes back as it is.
  EXPECT_EQ(HelpFolderFromSetting("../share/vxi11-updater/help", "/opt/x/usr/bin"),
            "/opt/x/usr/share/vxi11-updater/help");
  EXPECT_EQ(HelpFolderFromSetting("/srv/help", "/opt/x/usr/bin"), "/srv/help");
}

}  // namespace
