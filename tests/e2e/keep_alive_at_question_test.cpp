// A keep-alive tick that falls due while the update waits at one of its questions: the tick
// probes the link so it stays alive while the operator reads, a tick that falls due while that
// probe is still in flight waits for it, no library call ever overlaps another, and the update
// goes on from the answer exactly as it would have without the ticks.
#include "ScaledClock.h"
#include "UpdateOnSimulatedUnit.h"
#include "link/ForwardingLibrary.h"

#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How long the unit takes to answer a probe, so that a tick can fall due while one is in flight.
constexpr auto kProbeTakes = 150ms;
constexpr int kThirdTickAfterMs = 50;

// Passes every call on and counts the calls in flight: a call that starts while another has not
// ended is an overlap.
class OverlapCountingLibrary : public ForwardingLibrary {
 public:
  using ForwardingLibrary::ForwardingLibrary;

  std::atomic<int> overlaps{0};
  std::atomic<int> probes{0};

 protected:
  std::int32_t around(Operation operation, const std::function<std::int32_t()>& call) override {
    if (inFlight_.fetch_add(1) != 0) ++overlaps;
    if (operation == Operation::queryBusStatus) {
      ++probes;
      std::this_thread::sleep_for(kProbeTakes);
    }
    const std::int32_t result = call();
    --inFlight_;
    return result;
  }

 private:
  std::atomic<int> inFlight_{0};
};

// Passes the window's events on to the procedures, counting the ticks that reached them.
class TickCountingEvents : public WindowEvents {
 public:
  explicit TickCountingEvents(WindowEvents& events) : events_(events) {}
  int ticks = 0;

  void onFindServer() override { events_.onFindServer(); }
  void onLink(const std::string& text) override { events_.onLink(text); }
  void onLdFlash() override { events_.onLdFlash(); }
  void onReboot() override { events_.onReboot(); }
  void onHelp() override { events_.onHelp(); }
  void onExit() override { events_.onExit(); }
  void onDoubleClick() override { events_.onDoubleClick(); }
  void onTimerTick() override {
    ++ticks;
    events_.onTimerTick();
  }

 private:
  WindowEvents& events_;
};

// What the update knows and has shown at one moment.
struct UpdateSnapshot {
  UnitState state;
  std::string progress;
  std::string errorLine;
  bool errorShown = false;
  std::string serverResponse;
  std::string selectedServer;
};

UpdateSnapshot StateOf(const UpdateSession& u) {
  return {u.state,
          u.display.progress(),
          u.display.errorLine(),
          u.display.errorShown(),
          u.display.serverResponse(),
          u.display.selectedServer()};
}

void ExpectSameState(const UpdateSnapshot& a, const UpdateSnapshot& b) {
  EXPECT_EQ(a.state.deviceLinkId, b.state.deviceLinkId);
  EXPECT_EQ(a.state.stage, b.state.stage);
  EXPECT_EQ(a.state.before.identification, b.state.before.identification);
  EXPECT_EQ(a.state.identificationAfter, b.state.identificationAfter);
  EXPECT_EQ(a.state.before.serialNumber, b.state.before.serialNumber);
  EXPECT_EQ(a.state.before.macAddress, b.state.before.macAddress);
  EXPECT_EQ(a.state.before.hasUserIdentification, b.state.before.hasUserIdentification);
  EXPECT_EQ(a.state.before.userIdentification, b.state.before.userIdentification);
  EXPECT_EQ(a.state.before.locked, b.state.before.locked);
  EXPECT_EQ(a.progress, b.progress);
  EXPECT_EQ(a.errorLine, b.errorLine);
  EXPECT_EQ(a.errorShown, b.errorShown);
  EXPECT_EQ(a.serverResponse, b.serverResponse);
  EXPECT_EQ(a.selectedServer, b.selectedServer);
}

struct Question {
  const char* title;
  QMessageBox::StandardButton answer;
};

void PrintTo(const Question& question, std::ostream* out) {
  *out << question.title;
}

class KeepAliveAtQuestion : public UpdateOnSimulatedUnit,
                            public ::testing::WithParamInterface<Question> {
 protected:
  InterfaceLibrary& libraryForWindow(NetworkLibrary& network) override {
    counting = std::make_unique<OverlapCountingLibrary>(network);
    return *counting;
  }

  // Three ticks at the question: the first finds the identification's traffic (or probes), so
  // the second probes, and the third falls due during that probe. Once all three have run, the
  // state is read again and the question answered.
  void tickAtTheQuestion(QMessageBox& box) {
    atQuestion = StateOf(window->session());
    auto* timer2 = window->findChild<QTimer*>("Timer2");
    const int ticksBefore = ticks->ticks;
    QMetaObject::invokeMethod(timer2, "timeout");
    probesAfterFirstTick = counting->probes;
    QTimer::singleShot(kThirdTickAfterMs, timer2,
                       [timer2] { QMetaObject::invokeMethod(timer2, "timeout"); });
    QMetaObject::invokeMethod(timer2, "timeout");
    waitForTicks.callOnTimeout([this, &box, ticksBefore] {
      if (ticks->ticks < ticksBefore + 3) return;
      waitForTicks.stop();
      afterTicks = StateOf(window->session());
      laterProbes = counting->probes - probesAfterFirstTick;
      box.button(GetParam().answer)->click();
    });
    waitForTicks.start(5);
  }

  std::unique_ptr<OverlapCountingLibrary> counting;
  std::unique_ptr<TickCountingEvents> ticks;
  QTimer waitForTicks;
  UpdateSnapshot atQuestion;
  UpdateSnapshot afterTicks;
  int probesAfterFirstTick = 0;
  int laterProbes = 0;  // by the second and the third tick
  ScaledClock clock{0.05};
};

TEST_P(KeepAliveAtQuestion, TicksProbeWithoutOverlapAndLeaveTheUpdateAsItWas) {
  startUp({}, clock);
  ticks = std::make_unique<TickCountingEvents>(*events);
  window->setEvents(ticks.get());
  findAndLink();
  answerer.stop();  // this test answers the update's questions itself

  bool ticked = false;
  QTimer watch;
  watch.callOnTimeout([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    if (box->windowTitle() != GetParam().title) {
      // The other question: confirmed, and no web pages.
      QAbstractButton* answer = box->button(QMessageBox::No);
      if (answer == nullptr) answer = box->button(QMessageBox::Ok);
      answer->click();
    } else if (!ticked) {
      ticked = true;
      tickAtTheQuestion(*box);
    }
  });
  watch.start(5);
  press("cmdLdFlash");
  watch.stop();

  ASSERT_TRUE(ticked);
  EXPECT_EQ(ticks->ticks, 3);
  // The second tick's probe, and the third's once that one had ended: none was refused.
  EXPECT_EQ(laterProbes, 2);
  EXPECT_EQ(counting->overlaps, 0);
  ExpectSameState(afterTicks, atQuestion);
  EXPECT_EQ(lines(progress()).last(), "You may now exit this program.")
      << progress().toStdString() << errorLine().toStdString();
  EXPECT_EQ(unit->snapshot().saved.revision, "00.07");
}

INSTANTIATE_TEST_SUITE_P(BothQuestions, KeepAliveAtQuestion,
                         ::testing::Values(Question{"WARNING!", QMessageBox::Ok},
                                           Question{"Load HTML Pages", QMessageBox::No}),
                         [](const ::testing::TestParamInfo<Question>& info) {
                           return std::string(info.param.title[0] == 'W' ? "Confirmation"
                                                                         : "WebPagesQuestion");
                         });

}  // namespace
