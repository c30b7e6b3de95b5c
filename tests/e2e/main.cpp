#include <QApplication>

#include <gtest/gtest.h>

// The window needs an application object for the whole run. Without a display given, the
// window is drawn offscreen (also when the test list is read at build time).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
