/*
 * Checks which handler each operator action reaches, by sending the window synthetic clicks,
 * double-clicks and timer signals and comparing the names gathered in events.calls. The
 * events.during hook runs code from inside a handler, which is how the tests end the program or
 * try to close the window while one is at work. Where a test walks through a table, the record is
 * cleared before each case, so a case is judged by its own calls.
 */
#include "WindowFixture.h"

#include <QTest>

#include <functional>

namespace {

using EventsTest = WindowFixture;

// The handlers are the exact calls expected, in order; an empty list means that the event must
// reach none.
struct Routing {
  const char* event;
  std::function<void(WindowFixture&, frm1&)> act;
  std::vector<std::string> handlers;
};

// Enables the button first, because a disabled one ignores the mouse and Link, LdFlash and Reboot
// start out disabled. A missing button ends only this helper, not the test that called it.
void click(frm1& window, const char* name) {
  auto* b = window.findChild<QAbstractButton*>(QLatin1String(name));
  ASSERT_NE(b, nullptr) << name;
  b->setEnabled(true);
  QTest::mouseClick(b, Qt::LeftButton);
}

void doubleClickAt(QWidget* widget, QPoint at) {
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(EventsTest, EachEventReachesItsHandler) {
  const Routing table[] = {
      {"Find Server", [](auto&, frm1& w) { click(w, "cmdFindSrvrs"); }, {"FindServer"}},
      {"Select and Create Link", [](auto&, frm1& w) { click(w, "cmdLink"); }, {"Link"}},
      {"Prgm  Flash", [](auto&, frm1& w) { click(w, "cmdLdFlash"); }, {"LdFlash"}},
      {"Save +  Reboot", [](auto&, frm1& w) { click(w, "cmdReboot"); }, {"Reboot"}},
      {"Help", [](auto&, frm1& w) { click(w, "cmdHelp"); }, {"Help"}},
      {"Exit", [](auto&, frm1& w) { click(w, "cmdExit"); }, {"Exit"}},
      {"close box", [](auto&, frm1& w) { w.close(); }, {"Exit"}},
      {"tick of Timer2",
       [](auto&, frm1& w) { QMetaObject::invokeMethod(w.findChild<QTimer*>("Timer2"), "timeout"); },
       {"TimerTick"}},
      {"double-click on the window's free area",
       [](auto&, frm1& w) {
         // This point lies below the progress bar, which ends at y 394, and left of the revision
         // line, which starts at x 280.
         doubleClickAt(&w, {8, 420});
       },
       {"DoubleClick"}},
      {"double-click on the disabled error box",
       [](auto&, frm1& w) {
         // The box is hidden until it has an error to show, so it is shown for this case and
         // hidden again for the next ones.
         w.showErrorLine("Create interface link error 5");
         doubleClickAt(w.findChild<QWidget*>("txtError"), {200, 12});
         w.hideErrorLine();
       },
       {"DoubleClick"}},
      {"double-click inside a frame",
       [](auto&, frm1& w) {
         // In the frame's margin, left of the text box that starts at x 16 and below its end at y
         // 105.
         doubleClickAt(w.findChild<QWidget*>("frmResults"), {4, 112});
       },
       {}},
      {"double-click on the logo",
       [](auto&, frm1& w) {
         doubleClickAt(w.findChild<QWidget*>("ImageVantrel"), {10, 10});
       },
       {}},
  };
  window->show();
  for (const Routing& r : table) {
    SCOPED_TRACE(r.event);
    events.calls.clear();
    r.act(*this, *window);
    EXPECT_EQ(events.calls, r.handlers);
    // Exit and the close box only call the handler; the window stays up because no handler here
    // ends the program.
    EXPECT_TRUE(window->isVisible());
  }
}

struct LinkText {
  const char* what;
  QString typed;
  std::string handed;
};

// The address goes to the procedures as the operator left it in the box at the click, one byte
// a character; a character that has no byte cannot name the factory default address.
TEST_F(EventsTest, LinkTakesTheServerBoxTextAtTheClick) {
  const LinkText cases[] = {
      {"factory default address", "192.168.0.254", "192.168.0.254"},
      {"spaces kept", " 192.168.0.254 ", " 192.168.0.254 "},
      {"Latin-1 letter", QStringLiteral("unit-\u00FC"), "unit-\xFC"},
      {"character beyond Latin-1", QStringLiteral("unit-\u2192"), "unit-?"},
      {"empty box", "", ""},
  };
  for (const LinkText& c : cases) {
    SCOPED_TRACE(c.what);
    events.linkAddresses.clear();
    serverBox()->setEditText(c.typed);
    click(*window, "cmdLink");
    // One click hands over exactly one address. An empty box still hands over an empty string, and
    // U+2192, which has no Latin-1 byte, arrives as "?".
    EXPECT_EQ(events.linkAddresses, std::vector<std::string>{c.handed});
  }
}

TEST_F(EventsTest, EndProgramEndsTheEventLoopAndNothingIsHandledAfterIt) {
  window->show();
  events.during = [this](const std::string& name) {
    if (name == "Exit") window->endProgram();
  };
  // If endProgram failed to end the loop, this would end it after 5 seconds with code 1, so the
  // test fails instead of hanging.
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  giveUp.start(5000);
  // The click has to wait until exec is running, because ending an event loop that has not started
  // has no effect.
  QTimer::singleShot(0, window.get(), [this] { click(*window, "cmdExit"); });
  // Queued behind the click: must not reach a handler once the program has ended.
  QMetaObject::invokeMethod(
      window.get(), [this] { click(*window, "cmdFindSrvrs"); }, Qt::QueuedConnection);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  // Leftover events, a close and a timer tick all come after the end; the single "Exit" below
  // shows that none of them reached a handler.
  QCoreApplication::processEvents();
  window->close();
  QMetaObject::invokeMethod(window->findChild<QTimer*>("Timer2"), "timeout");
  EXPECT_EQ(events.calls, std::vector<std::string>{"Exit"});
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->findChild<QTimer*>("Timer2")->isActive());
}

TEST_F(EventsTest, CloseWhileAHandlerRunsIsRefused) {
  window->show();
  // A close normally reaches the Exit handler. Tried from inside LdFlash it must add no call and
  // leave the window open.
  events.during = [this](const std::string& name) {
    if (name == "LdFlash") window->close();
  };
  click(*window, "cmdLdFlash");
  EXPECT_EQ(events.calls, std::vector<std::string>{"LdFlash"});
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
