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
using Buttons = Reporter::MessageButtons;
using Answer = Reporter::Answer;

struct MessageCase {
  const char* what;
  Buttons buttons;
  std::function<void(QMessageBox&)> act;
  Answer expected;
};

void press(QMessageBox& box, QMessageBox::StandardButton which) {
  box.button(which)->click();
}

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
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.what);
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->text(), "<b>Unit</b> says\r\nhello");
      EXPECT_EQ(box->windowTitle(), "Title");
      c.act(*box);
    });
    EXPECT_EQ(window->showMessage("<b>Unit</b> says\r\nhello", "Title", c.buttons), c.expected);
    EXPECT_TRUE(seen);
  }
}

TEST_F(DialogsTest, AMissingHelpFileIsReportedByName) {
  FileOpenings desktop;
  QString shownText;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shownText = box->text();
    box->close();
  });
  window->showHelp("/no/such/folder/VXI-11update_help.chm");
  EXPECT_EQ(shownText, "The help file /no/such/folder/VXI-11update_help.chm does not exist.");
  EXPECT_TRUE(desktop.opened.isEmpty());
}

}  // namespace
