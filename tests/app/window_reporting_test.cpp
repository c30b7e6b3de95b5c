/*
 * Checks how the texts and states that the procedures report appear in the window. Calls through
 * display() are judged on both sides: the text it keeps, with its bytes and "\r\n" unchanged, and
 * the text in the box, where a line break is "\n". Other tests call the window's own setters and
 * read the controls back. Where a test is about a change, it first puts the control into a known
 * state, so that the result can only come from the call under test.
 */
#include "WindowFixture.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>
#include <string>

namespace {

using ReportingTest = WindowFixture;

TEST_F(ReportingTest, AddProgressOnAnEmptyBoxStartsWithAnEmptyLine) {
  // The line break goes in front of each added line, even the first, so the box holds an empty
  // block and then the text.
  display().addProgress("FindServers:  1 server found");
  QTextDocument* document = progressBox()->document();
  ASSERT_EQ(document->blockCount(), 2);
  EXPECT_EQ(document->firstBlock().text(), "");
  EXPECT_EQ(document->lastBlock().text(), "FindServers:  1 server found");
  EXPECT_EQ(display().progress(), "\r\nFindServers:  1 server found");
}

// What the operator types into a box is never read back: the procedures' next line shows
// their own text, and their text stays as they made it.
TEST_F(ReportingTest, TypingIntoABoxLeavesTheProceduresTextAsItWas) {
  display().setProgress("first");
  display().setServerResponse("reply\r");
  for (QPlainTextEdit* box : {progressBox(), control<QPlainTextEdit>("txtSvrResp")}) {
    // Typing at the end leaves the procedures' text in front untouched, so only the typed part
    // could show up as a difference.
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, " typed");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "own line");
  }
  EXPECT_EQ(display().progress(), "first");
  EXPECT_EQ(display().serverResponse(), "reply\r");
  // The box is filled again from the kept text, "first" and then "next", which removes what was
  // typed. The kept "reply\r" becomes "reply\r\r\nMac Address...", shown with a single line break.
  display().addProgress("next");
  display().addServerResponse("Mac Address = 00-0D-3F-12-34-56");
  EXPECT_EQ(progressBox()->toPlainText(), "first\nnext");
  EXPECT_EQ(control<QPlainTextEdit>("txtSvrResp")->toPlainText(),
            "reply\nMac Address = 00-0D-3F-12-34-56");
}

TEST_F(ReportingTest, TheNewestProgressLineStaysInViewWhenTheTextOutgrowsTheBox) {
  std::string lines = "line 1";
  for (int i = 2; i <= 12; ++i) lines += "\r\nline " + std::to_string(i);
  display().setProgress(lines);
  display().addProgress("Serial number not restored - restore by hand: 1234567");
  QPlainTextEdit* box = progressBox();
  // If everything fitted, the newest line would be in view without any scrolling and the check
  // below would prove nothing.
  ASSERT_GT(box->verticalScrollBar()->maximum(), 0);  // the text is longer than the box
  QTextCursor last(box->document()->lastBlock());
  // A long line may wrap, so the end of the last block is what has to be in view, not its start.
  last.movePosition(QTextCursor::EndOfBlock);
  EXPECT_TRUE(box->viewport()->rect().contains(box->cursorRect(last)));
}

TEST_F(ReportingTest, ServerResponseLinesAreJoinedWithNL) {
  display().setServerResponse("6210 unit");
  display().addServerResponse("<b>SN 12</b>");
  EXPECT_EQ(display().serverResponse(), "6210 unit\r\n<b>SN 12</b>");
  // The tags must show as characters; read as markup, they would be missing from the plain text.
  EXPECT_EQ(control<QPlainTextEdit>("txtSvrResp")->toPlainText(), "6210 unit\n<b>SN 12</b>");
}

struct ResponseText {
  const char* what;
  std::string set;
  QString shown;  // lines as the box holds them
};

// In "Bench 4\r\r\nMac..." the first carriage return stands alone and is not shown, while the
// "\r\n" after it becomes one line break. The kept text still has all three characters.
TEST_F(ReportingTest, ServerResponseShowsNoLineForALoneCarriageReturnAndKeepsItAsSet) {
  const ResponseText cases[] = {
      {"reply ending in a carriage return", "Vantrel,6210,1234567,00.06\r",
       "Vantrel,6210,1234567,00.06"},
      {"such a reply with a line appended", "Bench 4\r\r\nMac Address = 00:0A:35:00:12:34",
       "Bench 4\nMac Address = 00:0A:35:00:12:34"},
      {"lines joined with NL", "first\r\nsecond", "first\nsecond"},
  };
  for (const ResponseText& c : cases) {
    SCOPED_TRACE(c.what);
    display().setServerResponse(c.set);
    EXPECT_EQ(control<QPlainTextEdit>("txtSvrResp")->toPlainText(), c.shown);
    EXPECT_EQ(display().serverResponse(), c.set);
  }
}

// Pairs a window method that shows a text with a way to read it back from the control it belongs
// to.
struct ShownText {
  const char* where;
  std::function<void(frm1&, const std::string&)> show;
  std::function<QString(WindowFixture&)> read;
};

// The unit's texts are bytes, one byte a character: 0xFC is "ü", not a broken UTF-8 sequence.
TEST_F(ReportingTest, TextsAreShownOneByteACharacter) {
  // Split in two because a hex escape takes in every hex digit that follows: in one literal, the
  // "f" of "fplatz" would become part of \xFC.
  const std::string bytes =
      "Pr\xFC"
      "fplatz 3";
  const QString expected = QStringLiteral("Pr\u00FCfplatz 3");
  const ShownText places[] = {
      {"Progress Window", [](frm1& w, const std::string& t) { w.startProgress(t); },
       [](WindowFixture& f) { return f.progressBox()->toPlainText(); }},
      {"error box", [](frm1& w, const std::string& t) { w.showErrorLine(t); },
       [](WindowFixture& f) { return f.control<QLineEdit>("txtError")->text(); }},
      {"Server Response", [](frm1& w, const std::string& t) { w.startServerResponse(t); },
       [](WindowFixture& f) { return f.control<QPlainTextEdit>("txtSvrResp")->toPlainText(); }},
      {"server list", [](frm1& w, const std::string& t) { w.addServerEntry(t); },
       [](WindowFixture& f) { return f.serverBox()->itemText(0); }},
      {"server box", [](frm1& w, const std::string& t) { w.showSelectedServer(t); },
       [](WindowFixture& f) { return f.serverBox()->currentText(); }},
  };
  for (const ShownText& place : places) {
    SCOPED_TRACE(place.where);
    place.show(*window, bytes);
    EXPECT_EQ(place.read(*this), expected);
  }
}

TEST_F(ReportingTest, ShowErrorMakesTheDisabledErrorBoxVisible) {
  window->show();
  display().showError("Create interface link error 5");
  auto* error = control<QLineEdit>("txtError");
  EXPECT_TRUE(error->isVisible());
  EXPECT_FALSE(error->isEnabled());
  EXPECT_EQ(error->text(), "Create interface link error 5");
  // Hiding leaves the text in place; only the visibility changes.
  display().hideError();
  EXPECT_FALSE(error->isVisible());
  EXPECT_EQ(error->text(), "Create interface link error 5");
}

// The texts shown before and after, and whether going from one to the other must enable Link.
struct BoxTextChange {
  const char* what;
  std::string before;
  std::string after;
  bool linkEnabled;
};

TEST_F(ReportingTest, ShowingASelectedServerIsAChangeOnlyWhenTheTextDiffers) {
  const BoxTextChange cases[] = {
      {"address into an empty box", "", "192.168.0.254", true},
      {"clearing a box that held text", "10.0.0.7", "", true},
      {"clearing an empty box", "", "", false},
  };
  for (const BoxTextChange& c : cases) {
    SCOPED_TRACE(c.what);
    window->showSelectedServer(c.before);
    // Showing the first text may itself have enabled Link, so it is switched off here. If it is on
    // after the next call, that call counted as a change; "" over "" must leave it off.
    window->setButtonEnabled(WindowSurface::Button::Link, false);
    window->showSelectedServer(c.after);
    EXPECT_EQ(serverBox()->currentText().toStdString(), c.after);
    EXPECT_EQ(button("cmdLink")->isEnabled(), c.linkEnabled);
  }
}

TEST_F(ReportingTest, FillingAndClearingTheListLeavesTheTextAlone) {
  // Qt makes the first item added to an empty combo box the current one, which would put its text
  // into the box. Both an empty and a typed text must survive filling and clearing.
  for (const std::string& text : {std::string(), std::string("typed.host")}) {
    SCOPED_TRACE(text);
    window->showSelectedServer(text);
    window->setButtonEnabled(WindowSurface::Button::Link, false);
    window->clearServerList();
    window->addServerEntry("192.168.0.254");
    window->addServerEntry("10.0.0.7");
    EXPECT_EQ(serverBox()->currentText().toStdString(), text);
    EXPECT_EQ(serverBox()->count(), 2);
    EXPECT_EQ(serverBox()->itemText(0), "192.168.0.254");
    EXPECT_EQ(serverBox()->itemText(1), "10.0.0.7");
    window->clearServerList();
    EXPECT_EQ(serverBox()->currentText().toStdString(), text);
    EXPECT_EQ(serverBox()->count(), 0);
    // Still off after all the steps above, so none of them counted as a change of the text.
    EXPECT_FALSE(button("cmdLink")->isEnabled());
  }
}

TEST_F(ReportingTest, ButtonsAndTheLinkWarningFollowTheirSetters) {
  window->show();
  // LdFlash and Reboot start disabled and Exit enabled, so each call has to change something to
  // pass.
  window->setButtonEnabled(WindowSurface::Button::LdFlash, true);
  window->setButtonEnabled(WindowSurface::Button::Reboot, true);
  window->setButtonEnabled(WindowSurface::Button::Exit, false);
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
    // False lets the event go on to the widget, which then paints as usual.
    return false;
  }
};

TEST_F(ReportingTest, RefreshPaintsTheBoxWithoutTheEventLoop) {
  window->show();
  // The error box is hidden at first, and a hidden widget gets no paint events.
  window->showErrorLine("Create interface link error 5");
  // Works off the paints that showing the window has queued, so that they are not counted below.
  QCoreApplication::processEvents();
  // A text box draws its text on its viewport, so the paints are counted there; the line edit
  // draws on itself.
  const std::pair<Presenter::Box, QWidget*> boxes[] = {
      {Presenter::Box::Progress, progressBox()->viewport()},
      {Presenter::Box::Error, control("txtError")},
      {Presenter::Box::ServerResponse, control<QPlainTextEdit>("txtSvrResp")->viewport()},
  };
  for (const auto& [box, widget] : boxes) {
    PaintCounter counter;
    widget->installEventFilter(&counter);
    // No event loop runs between adding and removing the filter, so a paint that was merely queued
    // would not be counted; it has to happen inside this call.
    window->refresh(box);
    widget->removeEventFilter(&counter);
    EXPECT_GT(counter.paints, 0) << static_cast<int>(box);
  }
}

}  // namespace
