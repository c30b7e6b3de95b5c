// A whole update through the real window while events arrive from another thread and the
// operator clicks and asks to close: the window handles its events promptly all the way
// through, and nothing the operator did during the update acts on it or after it.
#include "PostedEventDelays.h"
#include "ScaledClock.h"
#include "UpdateOnSimulatedUnit.h"

#include "app/frm1.h"

#include <QCloseEvent>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

using namespace std::chrono_literals;

constexpr auto kPostPeriod = 50ms;
constexpr auto kLongestAllowedDelay = 250ms;

// Runs `act` once, the first time `ready` holds, checking every few milliseconds.
class ActWhen : public QObject {
 public:
  ActWhen(std::function<bool()> ready, std::function<void()> act)
      : ready_(std::move(ready)), act_(std::move(act)) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (!ready_()) return;
      timer_.stop();
      act_();
    });
    timer_.start();
  }

 private:
  std::function<bool()> ready_;
  std::function<void()> act_;
  QTimer timer_;
};

class ResponsiveUpdate : public UpdateOnSimulatedUnit {
 protected:
  ScaledClock clock{0.05};
};

TEST_F(ResponsiveUpdate, EventsAreHandledPromptlyAndClickAndCloseDuringTheUpdateDoNotAct) {
  startUp({}, clock);
  findAndLink();

  bool actedDuringUpdate = false;
  QString refusal;
  // While the sequence waits for the rebooting unit, as an operator who grows impatient.
  ActWhen impatient([this] { return progress().contains("Waiting for unit to reboot"); },
                    [&] {
                      actedDuringUpdate = !progress().contains("You may now exit this program.");
                      QTest::mouseClick(window->findChild<QWidget*>("cmdFindSrvrs"),
                                        Qt::LeftButton);
                      QCloseEvent close;
                      QCoreApplication::sendEvent(window->windowHandle(), &close);
                      for (auto* box : window->findChildren<QMessageBox*>())
                        if (box->isVisible()) refusal = box->text();
                    });
  PostedEventDelays delays(kPostPeriod);
  const auto start = PostedEventDelays::Clock::now();

  programFlash(QMessageBox::Yes);

  const auto took = PostedEventDelays::Clock::now() - start;
  delays.stop();
  QCoreApplication::processEvents();
  std::printf(
      "Update took %lld ms; %d events posted every %lld ms, longest wait %lld ms\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
      delays.posted(), static_cast<long long>(kPostPeriod.count()),
      static_cast<long long>(delays.longest().count()));
  EXPECT_LE(delays.longest(), kLongestAllowedDelay);
  EXPECT_EQ(delays.handled(), delays.posted());
  EXPECT_GE(delays.posted(), static_cast<int>(took / kPostPeriod) - 1);

  EXPECT_TRUE(actedDuringUpdate);
  EXPECT_EQ(refusal, frm1::kUpdateRunningText);
  EXPECT_EQ(lines(progress()).last(), "You may now exit this program.")
      << progress().toStdString() << errorLine().toStdString();
  EXPECT_FALSE(progress().contains("FindServers:"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(unit->snapshot().saved.firmwareDate, "180831");
}

}  // namespace
