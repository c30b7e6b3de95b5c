#include "WindowFixture.h"

#include "core/Reporting.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

using ReportingTest = WindowFixture;

TEST_F(ReportingTest, AddProgressOnAnEmptyBoxStartsWithAnEmptyLine) {
  AddProgress(*window, window->record(), "FindServers:  1 server found");
  QTextDocument* document = progressBox()->document();
  ASSERT_EQ(document->blockCount(), 2);
  EXPECT_EQ(document->firstBlock().text(), "");
  EXPECT_EQ(document->lastBlock().text(), "FindServers:  1 server found");
  EXPECT_EQ(window->progressText(), "\r\nFindServers:  1 server found");
}

TEST_F(ReportingTest, OperatorTypingSurvivesAddProgressUntilSetProgress) {
  SetProgress(*window, "first");
  progressBox()->moveCursor(QTextCursor::End);
  QTest::keyClicks(progressBox(), " typed");
  QTest::keyClick(progressBox(), Qt::Key_Return);
  QTest::keyClicks(progressBox(), "own line");
  AddProgress(*window, window->record(), "next");
  EXPECT_EQ(window->progressText(), "first typed\r\nown line\r\nnext");
  SetProgress(*window, "fresh");
  EXPECT_EQ(window->progressText(), "fresh");
}

TEST_F(ReportingTest, TheNewestProgressLineStaysInViewWhenTheTextOutgrowsTheBox) {
  QStringList lines;
  for (int i = 1; i <= 12; ++i) lines << QStringLiteral("line %1").arg(i);
  SetProgress(*window, lines.join(window->record().NL));
  AddProgress(*window, window->record(), "Serial number not restored - restore by hand: 1234567");
  QPlainTextEdit* box = progressBox();
  ASSERT_GT(box->verticalScrollBar()->maximum(), 0);  // the text is longer than the box
  QTextCursor last(box->document()->lastBlock());
  last.movePosition(QTextCursor::EndOfBlock);
  EXPECT_TRUE(box->viewport()->rect().contains(box->cursorRect(last)));
}

TEST_F(ReportingTest, ServerResponseLinesAreJoinedWithNL) {
  window->setServerResponseText("6210 unit");
  AddServerResponse(*window, window->record(), "<b>SN 12</b>");
  EXPECT_EQ(window->serverResponseText(), "6210 unit\r\n<b>SN 12</b>");
}

struct ResponseText {
  const char* what;
  QString set;
  QString shown;  // lines as the box holds them
};

TEST_F(ReportingTest, ServerResponseShowsNoLineForALoneCarriageReturnAndReadsBackAsSet) {
  const ResponseText cases[] = {
      {"reply ending in a carriage return", "Vantrel,6210,1234567,00.06\r",
       "Vantrel,6210,1234567,00.06"},
      {"such a reply with a line appended", "Bench 4\r\r\nMac Address = 00:0A:35:00:12:34",
       "Bench 4\nMac Address = 00:0A:35:00:12:34"},
      {"lines joined with NL", "first\r\nsecond", "first\nsecond"},
  };
  for (const ResponseText& c : cases) {
    SCOPED_TRACE(c.what);
    window->setServerResponseText(c.set);
    EXPECT_EQ(control<QPlainTextEdit>("txtSvrResp")->toPlainText(), c.shown);
    EXPECT_EQ(window->serverResponseText(), c.set);
  }
}

TEST_F(ReportingTest, ServerResponseReadsBackWhatTheOperatorTyped) {
  window->setServerResponseText("reply\r");
  auto* box = control<QPlainTextEdit>("txtSvrResp");
  box->moveCursor(QTextCursor::End);
  QTest::keyClicks(box, " typed");
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClicks(box, "own line");
  EXPECT_EQ(window->serverResponseText(), "reply typed\r\nown line");
}

TEST_F(ReportingTest, ShowErrorMakesTheDisabledErrorBoxVisible) {
  window->show();
  ShowError(*window, "Create interface link error 5");
  auto* error = control<QLineEdit>("txtError");
  EXPECT_TRUE(error->isVisible());
  EXPECT_FALSE(error->isEnabled());
  EXPECT_EQ(error->text(), "Create interface link error 5");
  HideError(*window);
  EXPECT_FALSE(error->isVisible());
  EXPECT_EQ(window->errorText(), "Create interface link error 5");
}

struct BoxTextChange {
  const char* what;
  QString before;
  QString after;
  bool linkEnabled;
};

TEST_F(ReportingTest, ASetServerBoxTextIsAChangeOnlyWhenTheTextDiffers) {
  const BoxTextChange cases[] = {
      {"address into an empty box", "", "192.168.0.254", true},
      {"clearing a box that held text", "10.0.0.7", "", true},
      {"clearing an empty box", "", "", false},
  };
  for (const BoxTextChange& c : cases) {
    SCOPED_TRACE(c.what);
    window->setServerBoxText(c.before);
    window->setButtonEnabled(Reporter::Button::Link, false);
    window->setServerBoxText(c.after);
    EXPECT_EQ(window->serverBoxText(), c.after);
    EXPECT_EQ(button("cmdLink")->isEnabled(), c.linkEnabled);
  }
}

TEST_F(ReportingTest, FillingAndClearingTheListLeavesTheTextAlone) {
  for (const QString& text : {QString(), QStringLiteral("typed.host")}) {
    SCOPED_TRACE(text.toStdString());
    window->setServerBoxText(text);
    window->setButtonEnabled(Reporter::Button::Link, false);
    window->clearServerList();
    window->addServerEntry("192.168.0.254");
    window->addServerEntry("10.0.0.7");
    EXPECT_EQ(window->serverBoxText(), text);
    EXPECT_EQ(window->serverEntryCount(), 2);
    EXPECT_EQ(window->serverEntry(0), "192.168.0.254");
    EXPECT_EQ(window->serverEntry(1), "10.0.0.7");
    window->clearServerList();
    EXPECT_EQ(window->serverBoxText(), text);
    EXPECT_EQ(window->serverEntryCount(), 0);
    EXPECT_FALSE(button("cmdLink")->isEnabled());
  }
}

TEST_F(ReportingTest, ButtonsAndTheLinkWarningFollowTheirSetters) {
  window->show();
  window->setButtonEnabled(Reporter::Button::LdFlash, true);
  window->setButtonEnabled(Reporter::Button::Reboot, true);
  window->setButtonEnabled(Reporter::Button::Exit, false);
  window->setLinkLostVisible(true);
  EXPECT_TRUE(button("cmdLdFlash")->isEnabled());
  EXPECT_TRUE(button("cmdReboot")->isEnabled());
  EXPECT_FALSE(button("cmdExit")->isEnabled());
  EXPECT_TRUE(control("lblLinkErr")->isVisible());
}

// Counts paint events of one widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(ReportingTest, RefreshPaintsTheBoxWithoutTheEventLoop) {
  window->show();
  window->setErrorVisible(true);
  QCoreApplication::processEvents();
  const std::pair<Reporter::Box, QWidget*> boxes[] = {
      {Reporter::Box::Progress, progressBox()->viewport()},
      {Reporter::Box::Error, control("txtError")},
      {Reporter::Box::ServerResponse, control<QPlainTextEdit>("txtSvrResp")->viewport()},
  };
  for (const auto& [box, widget] : boxes) {
    PaintCounter counter;
    widget->installEventFilter(&counter);
    window->refresh(box);
    widget->removeEventFilter(&counter);
    EXPECT_GT(counter.paints, 0) << static_cast<int>(box);
  }
}

}  // namespace
