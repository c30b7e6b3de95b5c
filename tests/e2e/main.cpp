#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Exit ends the program by asking the application's event loop to end. In the test binary
// that request would outlive the test and make every later modal box return at once; turning
// the application's loop once after each test takes it back (and deletes what was left for
// deletion), so each test starts as the program does.
class FreshEventLoopPerTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
};

}  // namespace

// The window needs an application object for the whole run. Without a display given, the
// window is drawn offscreen (also when the test list is read at build time).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEventLoopPerTest);
  return RUN_ALL_TESTS();
}
