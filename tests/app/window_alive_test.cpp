// The window while a handler waits for the library or the clock: it goes on handling its
// events, discards what the operator does, holds the timer's tick back until the handler has
// ended (or, at a question, until a call in flight has ended), never lets two library calls
// overlap and refuses to close in the middle of the update.
#include "WindowFixture.h"

#include "app/WindowAliveCall.h"
#include "app/WindowAliveLibrary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(WindowAliveCallTest, WorkRunsOnAWorkerWhileTheCallingThreadHandlesItsEvents) {
  EnsureQtApplication();
  WindowAliveCall call;
  std::promise<void> release;
  std::future<void> released = release.get_future();
  // Only a timer handled on this thread while the work waits can release the work.
  QTimer::singleShot(20, [&] { release.set_value(); });
  bool releasedInTime = false;
  std::thread::id worker;
  EXPECT_TRUE(call.run([&] {
    worker = std::this_thread::get_id();
    releasedInTime = released.wait_for(5s) == std::future_status::ready;
  }));
  EXPECT_TRUE(releasedInTime);
  EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(WindowAliveCallTest, WhatTheWorkThrowsReachesTheCallerAndTheWorkerServesOn) {
  EnsureQtApplication();
  WindowAliveCall call;
  EXPECT_THROW((void)call.run([] { throw std::runtime_error("library failed"); }),
               std::runtime_error);
  int done = 0;
  EXPECT_TRUE(call.run([&] { done = 1; }));
  EXPECT_EQ(done, 1);
}

TEST(WindowAliveCallTest, ACallAskedForDuringAnotherIsRefusedAndNeverReachesTheLibrary) {
  EnsureQtApplication();
  WindowAliveCall call;
  FakeLibrary fake;
  WindowAliveLibrary library(fake, call);
  std::promise<void> release;
  std::future<void> released = release.get_future();
  bool inFlightDuringTheWait = false;
  bool nestedAccepted = true;
  bool nestedRan = false;
  std::int32_t nestedResult = 0;
  // An event handled on this thread while the first call waits asks for a second one.
  QTimer::singleShot(20, [&] {
    inFlightDuringTheWait = call.inFlight();
    nestedAccepted = call.run([&] { nestedRan = true; });
    std::int32_t status = 0;
    nestedResult = library.queryBusStatus(7, 1, status);
    release.set_value();
  });
  const bool accepted = call.run([&] { released.wait_for(5s); });
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(inFlightDuringTheWait);
  EXPECT_FALSE(nestedAccepted);
  EXPECT_FALSE(nestedRan);
  EXPECT_EQ(nestedResult, WindowAliveLibrary::kCallRefused);
  EXPECT_TRUE(fake.calls().empty());
  // Once the first call has ended, the next one runs.
  EXPECT_FALSE(call.inFlight());
  std::int32_t status = 0;
  EXPECT_EQ(library.queryBusStatus(7, 1, status), 0);
  EXPECT_EQ(fake.calls().size(), 1u);
}

// Waits for real, so that a handler's wait takes time.
class SleepingClock : public Clock {
 public:
  void pause(double seconds) override {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  std::string dateText() override { return std::string(); }
};

// A window whose clock really waits.
class AliveWindowTest : public ::testing::Test {
 protected:
  static constexpr double kWaitSeconds = 0.3;
  static constexpr int kActAfterMs = 50;

  AliveWindowTest() {
    EnsureQtApplication();
    window = std::make_unique<frm1>(lib, clock, QStringLiteral("/help"));
    window->setEvents(&events);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  template <typename W = QWidget>
  W* control(const char* name) const {
    return window->findChild<W*>(QLatin1String(name));
  }

  // Presses `handlerButton`; its handler waits, and `act` runs while it does.
  // Returns whether `act` ran while the handler waited.
  bool duringAWaitOf(const char* handlerButton, const std::function<void()>& act) {
    bool waiting = false;
    bool actedWhileWaiting = false;
    QTimer actor;
    actor.setSingleShot(true);
    actor.setInterval(kActAfterMs);
    QObject::connect(&actor, &QTimer::timeout, [&] {
      actedWhileWaiting = waiting;
      act();
    });
    // Only the handler pressed here waits; one that runs after it (a held-back tick) does not.
    bool waited = false;
    events.during = [&](const std::string&) {
      if (waited) return;
      waited = true;
      actor.start();
      waiting = true;
      window->session().clock.pause(kWaitSeconds);
      waiting = false;
    };
    auto* button = control<QAbstractButton>(handlerButton);
    button->setEnabled(true);
    button->click();
    events.during = nullptr;
    return actedWhileWaiting;
  }

  FakeLibrary lib;
  SleepingClock clock;
  RecordingEvents events;
  std::unique_ptr<frm1> window;
};

struct InputCase {
  const char* what;
  std::function<void(frm1&)> act;
};

TEST_F(AliveWindowTest, InputDuringAHandlersWaitIsDiscardedNotQueued) {
  const InputCase cases[] = {
      {"click on Find Server",
       [](frm1& w) { QTest::mouseClick(w.findChild<QWidget*>("cmdFindSrvrs"), Qt::LeftButton); }},
      {"space bar on Exit",
       [](frm1& w) { QTest::keyClick(w.findChild<QWidget*>("cmdExit"), Qt::Key_Space); }},
      {"Enter on Help",
       [](frm1& w) { QTest::keyClick(w.findChild<QWidget*>("cmdHelp"), Qt::Key_Return); }},
      {"double-click on the free area",
       [](frm1& w) {
         QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, {8, 420});
       }},
      {"typing into the server box",
       [](frm1& w) { QTest::keyClicks(w.findChild<QWidget*>("combSrvrs"), "10.0.0.7"); }},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    events.calls.clear();
    EXPECT_TRUE(duringAWaitOf("cmdLdFlash", [&] { c.act(*window); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(events.calls, std::vector<std::string>{"LdFlash"});
    EXPECT_EQ(control<QComboBox>("combSrvrs")->currentText(), "");
    EXPECT_TRUE(window->isVisible());
  }
  // Once the handler has ended, the same input acts again.
  events.calls.clear();
  QTest::mouseClick(control("cmdFindSrvrs"), Qt::LeftButton);
  EXPECT_EQ(events.calls, std::vector<std::string>{"FindServer"});
}

TEST_F(AliveWindowTest, TheWindowRepaintsAndShowsABusyCursorDuringAWait) {
  int paints = 0;
  std::optional<Qt::CursorShape> cursor;
  struct PaintCounter : QObject {
    int* paints;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*paints;
      return false;
    }
  } counter;
  counter.paints = &paints;
  QWidget* progress = control<QPlainTextEdit>("txtResults")->viewport();
  EXPECT_TRUE(duringAWaitOf("cmdFindSrvrs", [&] {
    if (const QCursor* shown = QApplication::overrideCursor()) cursor = shown->shape();
    progress->installEventFilter(&counter);
    // Not a refresh: a change that is painted only if the window's events are handled.
    control<QPlainTextEdit>("txtResults")->setPlainText("changed");
  }));
  progress->removeEventFilter(&counter);
  EXPECT_GT(paints, 0);
  EXPECT_EQ(cursor, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AliveWindowTest, ATickDuringAHandlerRunsOnceAfterIt) {
  std::vector<std::string> callsDuringWait;
  EXPECT_TRUE(duringAWaitOf("cmdLink", [&] {
    auto* timer2 = control<QTimer>("Timer2");
    QMetaObject::invokeMethod(timer2, "timeout");
    QMetaObject::invokeMethod(timer2, "timeout");
    callsDuringWait = events.calls;
  }));
  EXPECT_EQ(callsDuringWait, std::vector<std::string>{"Link"});
  EXPECT_EQ(events.calls, (std::vector<std::string>{"Link", "TimerTick"}));
}

// At a question the link must stay alive while the operator reads, so a tick runs there; but
// not while a call is still in flight (a first tick's probe): then it runs once that ended.
TEST_F(AliveWindowTest, AtAQuestionATickRunsButWaitsForACallInFlight) {
  auto* timer2 = control<QTimer>("Timer2");
  std::vector<std::string> callsDuringTheProbe;
  bool secondTickAtTheQuestion = false;
  int ticks = 0;
  QTimer answerOnceBothTicksRan;
  answerOnceBothTicksRan.setInterval(10);
  QElapsedTimer sinceAsked;
  QObject::connect(&answerOnceBothTicksRan, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || (ticks < 2 && sinceAsked.elapsed() < 5000)) return;
    answerOnceBothTicksRan.stop();
    box->button(QMessageBox::Ok)->click();
  });
  events.during = [&](const std::string& name) {
    if (name == "Link") {
      QTimer::singleShot(kActAfterMs, timer2,
                         [timer2] { QMetaObject::invokeMethod(timer2, "timeout"); });
      sinceAsked.start();
      answerOnceBothTicksRan.start();
      window->decide({DecisionKind::WrongAddress, "title", "text"});
    } else if (++ticks == 1) {
      QTimer::singleShot(kActAfterMs, timer2, [&] {
        QMetaObject::invokeMethod(timer2, "timeout");
        callsDuringTheProbe = events.calls;
      });
      window->session().clock.pause(kWaitSeconds);  // the probe, in flight
    } else {
      secondTickAtTheQuestion = QApplication::activeModalWidget() != nullptr;
    }
  };
  control<QAbstractButton>("cmdLink")->setEnabled(true);
  control<QAbstractButton>("cmdLink")->click();
  events.during = nullptr;
  EXPECT_EQ(callsDuringTheProbe, (std::vector<std::string>{"Link", "TimerTick"}));
  EXPECT_EQ(events.calls, (std::vector<std::string>{"Link", "TimerTick", "TimerTick"}));
  EXPECT_TRUE(secondTickAtTheQuestion);
}

TEST_F(AliveWindowTest, AMessageBoxOfAHandlerTakesInputUnderAnArrowCursor) {
  std::optional<Qt::CursorShape> cursor;
  bool answer = false;
  events.during = [&](const std::string&) {
    QTimer::singleShot(kActAfterMs, window.get(), [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      if (const QCursor* shown = QApplication::overrideCursor()) cursor = shown->shape();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    answer = window->decide({DecisionKind::ConfirmUpdate, "title", "text"});
  };
  control<QAbstractButton>("cmdFindSrvrs")->click();
  events.during = nullptr;
  EXPECT_TRUE(answer);
  EXPECT_EQ(cursor, Qt::ArrowCursor);
}

struct CloseCase {
  const char* what;
  const char* handlerButton;
  bool toldWhy;
};

TEST_F(AliveWindowTest, ACloseDuringAHandlerIsRefusedAndDuringTheUpdateTheOperatorIsTold) {
  const CloseCase cases[] = {
      {"the update", "cmdLdFlash", true},
      {"a search", "cmdFindSrvrs", false},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.what);
    events.calls.clear();
    QMessageBox* told = nullptr;
    EXPECT_TRUE(duringAWaitOf(c.handlerButton, [&] {
      // As the window manager asks: through the window system's window.
      QCloseEvent close;
      QCoreApplication::sendEvent(window->windowHandle(), &close);
      for (auto* box : window->findChildren<QMessageBox*>())
        if (box->isVisible()) told = box;
    }));
    EXPECT_EQ(events.calls.size(), 1u);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(told != nullptr, c.toldWhy);
    if (told == nullptr) continue;
    EXPECT_EQ(told->text(), frm1::kUpdateRunningText);
    EXPECT_EQ(told->windowTitle(), "6210  Auto Update Program");
    // The notice goes with the update it was about.
    EXPECT_FALSE(told->isVisible());
  }
  // After the handler, closing is Exit again.
  events.calls.clear();
  window->close();
  EXPECT_EQ(events.calls, std::vector<std::string>{"Exit"});
}

}  // namespace
