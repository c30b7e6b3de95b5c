/*
 * Checks the modal boxes the window puts up, for decisions and for a missing help file. The call
 * under test does not return until its box is answered, so each test first queues a zero-delay
 * timer whose callback finds the active modal widget, inspects it and answers it. The values
 * gathered in the callback and the answer of the call are then compared. The decision cases are a
 * table of a kind, an action on the box and the expected answer.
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
using Kind = DecisionKind;

// One decision and one way of answering it. The action has to end the box, or decide would go on
// waiting.
struct MessageCase {
  const char* what;
  Kind kind;
  std::function<void(QMessageBox&)> act;
  bool expected;
};

// The button must be one the box shows, since button() gives null for any other.
void press(QMessageBox& box, QMessageBox::StandardButton which) {
  box.button(which)->click();
}

// The buttons each kind of decision shows.
QMessageBox::StandardButtons ButtonsOf(Kind kind) {
  // A kind not named here counts as Yes/No, so a new kind with other buttons needs its own case.
  switch (kind) {
    case Kind::WrongAddress:
      return QMessageBox::Ok;
    case Kind::ConfirmUpdate:
      return QMessageBox::Ok | QMessageBox::Cancel;
    default:
      return QMessageBox::Yes | QMessageBox::No;
  }
}

TEST_F(DialogsTest, MessageBoxesAnswerAsPressedAndClosingCountsAsCancelOrNo) {
  const auto close = [](QMessageBox& b) { b.close(); };
  // Enter presses the box's default button, so the expected answers tell which one that is: Yes
  // for ReloadWebPages, No for ProgramSameFirmware.
  const auto enter = [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); };
  const MessageCase cases[] = {
      {"OK", Kind::WrongAddress, [](QMessageBox& b) { press(b, QMessageBox::Ok); }, true},
      {"OK closed", Kind::WrongAddress, close, true},
      {"OK of OK/Cancel", Kind::ConfirmUpdate, [](QMessageBox& b) { press(b, QMessageBox::Ok); },
       true},
      {"Cancel", Kind::ConfirmUpdate, [](QMessageBox& b) { press(b, QMessageBox::Cancel); }, false},
      {"OK/Cancel closed", Kind::ConfirmUpdate, close, false},
      {"OK/Cancel Escape", Kind::ConfirmUpdate,
       [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, false},
      {"Yes", Kind::ReloadWebPages, [](QMessageBox& b) { press(b, QMessageBox::Yes); }, true},
      {"No", Kind::ReloadWebPages, [](QMessageBox& b) { press(b, QMessageBox::No); }, false},
      {"Yes/No closed", Kind::ReloadWebPages, close, false},
      {"Yes/No Enter", Kind::ReloadWebPages, enter, true},
      {"finish Enter", Kind::FinishUnfinishedUpdate, enter, true},
      {"finish closed", Kind::FinishUnfinishedUpdate, close, false},
      {"Yes of No-first", Kind::ProgramSameFirmware,
       [](QMessageBox& b) { press(b, QMessageBox::Yes); }, true},
      {"No-first Enter", Kind::ProgramSameFirmware, enter, false},
      {"No-first closed", Kind::ProgramSameFirmware, close, false},
      {"older Enter", Kind::ProgramOlderFirmware, enter, false},
      {"Yes of older", Kind::ProgramOlderFirmware,
       [](QMessageBox& b) { press(b, QMessageBox::Yes); }, true},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    bool seen = false;
    // Queued before decide is called, because nothing after that call runs while the box is open.
    // The callback runs within this pass of the loop, so its references to seen and c still hold.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
      // Plain text keeps the <b> tags of the message as characters instead of turning them into
      // bold type.
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->text(), QStringLiteral("<b>Unit</b> says\r\nhello \u00FC"));
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Title \u00FC"));
      EXPECT_EQ(box->standardButtons(), ButtonsOf(c.kind));
      c.act(*box);
    });
    // Texts are bytes, one byte a character, as the procedures have them.
    EXPECT_EQ(window->decide({c.kind, "Title \xFC", "<b>Unit</b> says\r\nhello \xFC"}), c.expected);
    // Without this, a decide that showed no box could still match the expected answer by chance.
    EXPECT_TRUE(seen);
  }
}

// The path reaches the window in the file system's encoding and is named as it is.
TEST_F(DialogsTest, AMissingHelpFileIsReportedByNameInABoxWithOk) {
  FileOpenings desktop;
  QString shownText;
  QString title;
  QMessageBox::StandardButtons buttons;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shownText = box->text();
    title = box->windowTitle();
    buttons = box->standardButtons();
    box->close();
  });
  // Here ö is two bytes, 0xC3 0xB6, unlike the texts of decide, where ü is the single byte 0xFC.
  window->showHelp(u8"/no/such/f\u00F6lder/\u0394/VXI-11update_help.chm");
  EXPECT_EQ(shownText,
            QStringLiteral("The help file /no/such/f\u00F6lder/\u0394/VXI-11update_help.chm "
                           "does not exist."));
  EXPECT_EQ(title, "6210  Auto Update Program");
  EXPECT_EQ(buttons, QMessageBox::Ok);
  EXPECT_TRUE(desktop.opened.isEmpty());
}

}  // namespace
