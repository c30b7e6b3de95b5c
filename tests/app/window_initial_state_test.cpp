/*
 * Pins down the state the window has before any handler has run: its texts, the session's record,
 * the enabled buttons, the focus and the timer. The tests read the controls and the session
 * directly, and where they send keys, events.calls tells which handlers were reached. Tests about
 * visibility or focus show the window first, because a child of an unshown window is neither
 * visible nor focused.
 */
#include "WindowFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

using InitialStateTest = WindowFixture;

TEST_F(InitialStateTest, LoadStepFillsTheLinesAndStartsWithAFreshRecord) {
  EXPECT_EQ(window->windowTitle(), "6210  Auto Update Program");
  EXPECT_EQ(control<QLineEdit>("txtModel")->text(), "Firmware Update for Vantrel Model  6210");
  EXPECT_EQ(control<QLineEdit>("txtRev")->text(), "Revised 09-04-2018");
  EXPECT_EQ(progressBox()->toPlainText(), "");
  EXPECT_EQ(control<QLineEdit>("txtError")->text(), "");
  // The session keeps its own texts apart from the boxes, so empty boxes alone would not prove
  // that the record is empty.
  const UpdateSession& u = window->session();
  EXPECT_EQ(u.display.progress(), "");
  EXPECT_EQ(u.display.errorLine(), "");
  EXPECT_EQ(u.state.deviceLinkId, 0);
  EXPECT_EQ(u.state.stage, UpdateStage::None);
  EXPECT_FALSE(u.traffic.sinceTick);
}

// A rehearsal on the simulated unit is never taken for work on a real one.
TEST_F(InitialStateTest, TheSimulatedModeShowsInTheTitle) {
  window->markSimulated();
  EXPECT_EQ(window->windowTitle(), "6210  Auto Update Program - SIMULATED UNIT");
}

TEST_F(InitialStateTest, OnlyFindServerHelpAndExitCanBePressed) {
  EXPECT_TRUE(button("cmdFindSrvrs")->isEnabled());
  EXPECT_TRUE(button("cmdHelp")->isEnabled());
  EXPECT_TRUE(button("cmdExit")->isEnabled());
  EXPECT_FALSE(button("cmdLink")->isEnabled());
  EXPECT_FALSE(button("cmdLdFlash")->isEnabled());
  EXPECT_FALSE(button("cmdReboot")->isEnabled());
  EXPECT_TRUE(progressBox()->isEnabled());
}

TEST_F(InitialStateTest, ErrorBoxAndLinkWarningAreHiddenWhenShown) {
  window->show();
  auto* error = control<QLineEdit>("txtError");
  EXPECT_FALSE(error->isVisible());
  EXPECT_FALSE(error->isEnabled());
  // isVisible is also false for a child whose window is not shown; isHidden tells that the box
  // itself is hidden.
  EXPECT_TRUE(error->isHidden());
  EXPECT_FALSE(control("lblLinkErr")->isVisible());
  EXPECT_TRUE(control("ImageVantrel")->isVisible());
}

TEST_F(InitialStateTest, FocusIsOnExitAndSpaceOrEnterPressesIt) {
  window->show();
  // Activation comes from the window system some time after show, and until then there may be no
  // focus widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QWidget* focused = QApplication::focusWidget();
  ASSERT_EQ(focused, button("cmdExit"));
  QTest::keyClick(focused, Qt::Key_Space);
  QTest::keyClick(focused, Qt::Key_Return);
  // Qt tells the main Enter key, Key_Return, from the one on the keypad, Key_Enter, so both are
  // tried.
  QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(events.calls, (std::vector<std::string>{"Exit", "Exit", "Exit"}));
}

TEST_F(InitialStateTest, EscapeAndEnterElsewherePressNoButton) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(serverBox()->lineEdit(), Qt::Key_Return);
  QTest::keyClick(serverBox()->lineEdit(), Qt::Key_Escape);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(events.calls.empty());
  // A Qt dialog presses its default or auto-default button on Enter wherever the focus is, so both
  // flags must be off on every push button.
  for (auto* pushButton : window->findChildren<QPushButton*>()) {
    EXPECT_FALSE(pushButton->isDefault()) << pushButton->objectName().toStdString();
    EXPECT_FALSE(pushButton->autoDefault()) << pushButton->objectName().toStdString();
  }
}

TEST_F(InitialStateTest, Timer2RunsEvery64SecondsFromLoad) {
  auto* timer = window->findChild<QTimer*>("Timer2");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  // The interval is in milliseconds: 64000 is 64 seconds.
  EXPECT_EQ(timer->interval(), 64000);
}

TEST_F(InitialStateTest, TypingIntoTheServerBoxEnablesLink) {
  // The text goes from empty to "1", and that change alone enables the button.
  QTest::keyClicks(serverBox()->lineEdit(), "1");
  EXPECT_TRUE(button("cmdLink")->isEnabled());
}

}  // namespace
