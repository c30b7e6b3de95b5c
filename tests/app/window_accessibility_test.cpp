// The window for keyboard and screen reader users: every control that takes focus has a name,
// the error box too; a new error line is announced; every button has its own mnemonic; the
// title and the revision line show text and take none; the Progress Window scrolls when its
// text is longer than the box.
#include "WindowFixture.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <set>

namespace {

using AccessibilityTest = WindowFixture;

QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face == nullptr ? QString() : face->text(QAccessible::Name);
}

TEST_F(AccessibilityTest, EveryControlThatTakesFocusHasANameAndSoHasTheErrorBox) {
  int focusable = 0;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->focusPolicy() == Qt::NoFocus || widget->window() != window.get()) continue;
    // The parts of a control (the server box's text field) are named by the control.
    if (qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr) continue;
    SCOPED_TRACE(widget->objectName().toStdString());
    ++focusable;
    EXPECT_FALSE(AccessibleName(widget).trimmed().isEmpty());
  }
  EXPECT_GE(focusable, 9);
  EXPECT_EQ(AccessibleName(control("txtError")), "Error");
}

TEST_F(AccessibilityTest, TheTitleAndTheRevisionLineShowTextAndTakeNone) {
  for (const char* name : {"txtModel", "txtRev"}) {
    SCOPED_TRACE(name);
    auto* line = control<QLineEdit>(name);
    EXPECT_TRUE(line->isReadOnly());
    EXPECT_EQ(line->focusPolicy(), Qt::NoFocus);
    const QString before = line->text();
    QTest::keyClicks(line, "typed");
    EXPECT_EQ(line->text(), before);
    EXPECT_FALSE(AccessibleName(line).isEmpty());
  }
}

TEST_F(AccessibilityTest, EveryButtonHasAMnemonicOfItsOwn) {
  std::set<QChar> keys;
  for (const char* name :
       {"cmdFindSrvrs", "cmdLink", "cmdLdFlash", "cmdReboot", "cmdHelp", "cmdExit"}) {
    SCOPED_TRACE(name);
    const QString text = button(name)->text();
    const qsizetype at = text.indexOf('&');
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, text.size());
    EXPECT_TRUE(keys.insert(text.at(at + 1).toLower()).second);
    // The screen reader reads the caption without the marker.
    EXPECT_EQ(AccessibleName(button(name)), QString(text).remove('&'));
  }
}

// The error box is an alert whose text is the error line: shown, a screen reader announces it.
TEST_F(AccessibilityTest, TheErrorBoxIsAnAlertThatCarriesTheErrorLine) {
  display().showError("Create interface link error-1 - Retry");
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(control("txtError"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->role(), QAccessible::AlertMessage);
  EXPECT_EQ(box->text(QAccessible::Name), "Error");
  EXPECT_EQ(box->text(QAccessible::Description), "Create interface link error-1 - Retry");
}

TEST_F(AccessibilityTest, TheProgressWindowScrollsOnlyWhenItsTextIsLongerThanTheBox) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  display().setProgress("one line");
  QCoreApplication::processEvents();
  EXPECT_FALSE(progressBox()->verticalScrollBar()->isVisible());
  std::string lines = "The journal cannot be written: /home/bench/journal.sqlite";
  for (int i = 2; i <= 12; ++i) lines += "\r\nline " + std::to_string(i);
  display().setProgress(lines);
  QCoreApplication::processEvents();
  EXPECT_TRUE(progressBox()->verticalScrollBar()->isVisible());
  // Scrolled back to the top, the first line is there to read.
  progressBox()->verticalScrollBar()->setValue(0);
  EXPECT_EQ(progressBox()->cursorForPosition({2, 2}).block().text().toStdString(),
            "The journal cannot be written: /home/bench/journal.sqlite");
}

}  // namespace
