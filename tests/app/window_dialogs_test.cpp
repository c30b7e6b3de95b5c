/*
 * Checks the window's modal message boxes: what they show and which answer each way of leaving
 * them gives. A modal box blocks its caller, so each test first queues a zero timer and then makes
 * the call. The box's own event loop fires the timer, whose lambda finds the box as the active
 * modal widget, inspects it and closes it, which lets the call return.
 */
#include "FileOpenings.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

using DialogsTest = WindowFixture;
using Buttons = Presenter::Question;
using Answer = Presenter::Answer;

// One way of leaving a box: `act` is done to the open box, and `expected` is what ask() must then
// return.
struct MessageCase {
  const char* what;
  Buttons buttons;
  std::function<void(QMessageBox&)> act;
  Answer expected;
};

// Picks the button by its standard role, so the test does not depend on the caption's language.
void press(QMessageBox& box, QMessageBox::StandardButton which) {
  box.button(which)->click();
}

// Closing gives the cautious answer where there is a choice: Cancel or No. A box with OK alone has
// no other answer, so closing it is Ok. Enter takes the default button, which is Yes for YesNo and
// No for YesNoDefaultNo.
TEST_F(DialogsTest, MessageBoxesAnswerAsPressedAndClosingCountsAsCancelOrNo) {
  const MessageCase cases[] = {
      {"OK", Buttons::Ok, [](QMessageBox& b) { press(b, QMessageBox::Ok); }, Answer::Ok},
      {"OK closed", Buttons::Ok, [](QMessageBox& b) { b.close(); }, Answer::Ok},
      {"OK of OK/Cancel", Buttons::OkCancel, [](QMessageBox& b) { press(b, QMessageBox::Ok); },
       Answer::Ok},
      {"Cancel", Buttons::OkCancel, [](QMessageBox& b) { press(b, QMessageBox::Cancel); },
       Answer::Cancel},
      {"OK/Cancel closed", Buttons::OkCancel, [](QMessageBox& b) { b.close(); }, Answer::Cancel},
      {"OK/Cancel Escape", Buttons::OkCancel,
       [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, Answer::Cancel},
      {"Yes", Buttons::YesNo, [](QMessageBox& b) { press(b, QMessageBox::Yes); }, Answer::Yes},
      {"No", Buttons::YesNo, [](QMessageBox& b) { press(b, QMessageBox::No); }, Answer::No},
      {"Yes/No closed", Buttons::YesNo, [](QMessageBox& b) { b.close(); }, Answer::No},
      {"Yes/No Enter", Buttons::YesNo, [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); },
       Answer::Yes},
      {"Yes of No-first", Buttons::YesNoDefaultNo,
       [](QMessageBox& b) { press(b, QMessageBox::Yes); }, Answer::Yes},
      {"No-first Enter", Buttons::YesNoDefaultNo,
       [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, Answer::No},
      {"No-first closed", Buttons::YesNoDefaultNo, [](QMessageBox& b) { b.close(); }, Answer::No},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed ASSERT inside the lambda leaves only the lambda; this flag tells the test body that
    // the box was really examined.
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
      // Plain text keeps Qt from reading "<b>" as markup, so a unit's reply is shown character for
      // character.
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->text(), QStringLiteral("<b>Unit</b> says\r\nhello \u00FC"));
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Title \u00FC"));
      c.act(*box);
    });
    // Texts are bytes, one byte a character, as the procedures have them.
    EXPECT_EQ(window->ask("<b>Unit</b> says\r\nhello \xFC", "Title \xFC", c.buttons), c.expected);
    EXPECT_TRUE(seen);
  }
}

// The path reaches the window in the file system's encoding and is named as it is.
TEST_F(DialogsTest, AMissingHelpFileIsReportedByNameInABoxWithOk) {
  // Holds the desktop's handler for file addresses during the test, so no viewer starts and an
  // attempt to open the file would be seen.
  FileOpenings desktop;
  QString shownText;
  QString title;
  QMessageBox::StandardButtons buttons;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Copied while the box is open, because it need not exist once showHelp has returned.
    shownText = box->text();
    title = box->windowTitle();
    buttons = box->standardButtons();
    box->close();
  });
  // The path is UTF-8 here, unlike the texts given to ask(), which are one byte a character.
  window->showHelp(u8"/no/such/f\u00F6lder/\u0394/VXI-11update_help.chm");
  EXPECT_EQ(shownText,
            QStringLiteral("The help file /no/such/f\u00F6lder/\u0394/VXI-11update_help.chm "
                           "does not exist."));
  EXPECT_EQ(title, "6210  Auto Update Program");
  EXPECT_EQ(buttons, QMessageBox::Ok);
  // A missing file is only reported, never passed on to the desktop.
  EXPECT_TRUE(desktop.opened.isEmpty());
}

}  // namespace
