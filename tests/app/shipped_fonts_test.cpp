// The fonts shipped beside the program (the Windows build's Liberation Sans) are made known to
// the application, and the window's family becomes its font; a file that is no font is named and
// left out; without a fonts folder nothing changes.
#include "QtTestApplication.h"
#include "app/ShippedFonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ShippedFonts, TheWindowsFontBesideTheProgramBecomesTheApplicationsFont) {
  EnsureQtApplication();
  QTemporaryDir program;
  ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("fonts")));
  const QString fonts = program.path() + QStringLiteral("/fonts/");
  ASSERT_TRUE(QFile::copy(QStringLiteral(LIBERATION_SANS), fonts + "LiberationSans-Regular.ttf"));
  QFile junk(fonts + "not-a-font.ttf");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("no font");
  junk.close();

  EXPECT_EQ(LoadShippedFonts(program.path()), 1);
  EXPECT_EQ(QApplication::font().family(), QStringLiteral("Liberation Sans"));
}

TEST(ShippedFonts, WithoutAFontsFolderTheApplicationsFontStays) {
  EnsureQtApplication();
  const QFont before = QApplication::font();
  QTemporaryDir program;
  EXPECT_EQ(LoadShippedFonts(program.path()), 0);
  EXPECT_EQ(QApplication::font(), before);
}

#ifdef _WIN32
// On Windows the window's font is drawn by Qt's own rasterizer, unless the environment names a
// platform (the tests' offscreen one, a user's choice).
TEST(ShippedFonts, WindowsDrawsWithQtsRasterizerUnlessAPlatformIsNamed) {
  const QByteArray given = qgetenv("QT_QPA_PLATFORM");
  qunsetenv("QT_QPA_PLATFORM");
  ChooseFontEngine();
  EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("windows:fontengine=freetype"));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ChooseFontEngine();
  EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
  if (given.isEmpty()) {
    qunsetenv("QT_QPA_PLATFORM");
  } else {
    qputenv("QT_QPA_PLATFORM", given);
  }
}
#endif

}  // namespace
