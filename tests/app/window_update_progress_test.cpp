// The window during the update: its bar shows how far the update has come, what it is doing and
// the seconds left in a wait, and moves during the wait; the controls that could do nothing are
// disabled meanwhile and take the states the steps gave them once it ends. Outside the update
// the bar is hidden.
#include "WindowFixture.h"

#include <QProgressBar>
#include <QTest>

#include <chrono>
#include <map>
#include <thread>

namespace {

// Waits for real, so that the window's timers run during the update's waits.
class SleepingClock : public Clock {
 public:
  void pause(double seconds) override {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  std::string dateText() override { return std::string(); }
};

// What the window showed at one moment of the update.
struct Sample {
  bool barShown = false;
  int value = 0;
  QString text;
  std::map<std::string, bool> enabled;
};

const char* const kHeldControls[] = {"cmdFindSrvrs", "combSrvrs", "cmdLink", "cmdLdFlash",
                                     "cmdReboot",    "cmdHelp",   "cmdExit"};

class UpdateProgressTest : public ::testing::Test {
 protected:
  static constexpr double kRebootWaitSeconds = 2.6;
  static constexpr int kSampleEveryMs = 100;

  UpdateProgressTest() {
    EnsureQtApplication();
    window = std::make_unique<frm1>(lib, clock, QStringLiteral("/help"));
    window->setEvents(&events);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  QProgressBar* bar() const { return window->findChild<QProgressBar*>("prgUpdate"); }

  Sample sample() const {
    Sample s;
    s.barShown = bar()->isVisible();
    s.value = bar()->value();
    s.text = bar()->text();
    for (const char* name : kHeldControls)
      s.enabled[name] = window->findChild<QWidget*>(name)->isEnabled();
    return s;
  }

  // "Prgm  Flash" whose handler runs two steps, the second with a wait; the steps set the
  // buttons as a save and reboot does.
  std::vector<Sample> runUpdate() {
    std::vector<Sample> samples;
    QTimer sampler;
    sampler.setInterval(kSampleEveryMs);
    QObject::connect(&sampler, &QTimer::timeout, [&] { samples.push_back(sample()); });
    events.during = [&](const std::string& name) {
      if (name != "LdFlash") return;
      UpdateSession& u = window->session();
      u.stepStarted(UpdateStep::BootSector);
      u.stepEnded(UpdateStep::BootSector, StepOutcome::Success());
      u.stepStarted(UpdateStep::RebootAndRelink);
      sampler.start();
      u.clock.pause(kRebootWaitSeconds);
      sampler.stop();
      window->setButtonEnabled(WindowSurface::Button::LdFlash, false);
      window->setButtonEnabled(WindowSurface::Button::Link, true);
      u.stepEnded(UpdateStep::RebootAndRelink, StepOutcome::Success());
    };
    window->setButtonEnabled(WindowSurface::Button::LdFlash, true);
    window->findChild<QAbstractButton*>("cmdLdFlash")->click();
    events.during = nullptr;
    return samples;
  }

  FakeLibrary lib;
  SleepingClock clock;
  RecordingEvents events;
  std::unique_ptr<frm1> window;
};

TEST_F(UpdateProgressTest, TheBarIsShownOnlyDuringTheUpdate) {
  EXPECT_FALSE(bar()->isVisible());
  // A handler that runs no step of the update shows no bar.
  bool shownDuringSearch = true;
  events.during = [&](const std::string&) { shownDuringSearch = bar()->isVisible(); };
  window->findChild<QAbstractButton*>("cmdFindSrvrs")->click();
  EXPECT_FALSE(shownDuringSearch);

  const std::vector<Sample> samples = runUpdate();
  ASSERT_GE(samples.size(), 10u);
  for (const Sample& s : samples) EXPECT_TRUE(s.barShown);
  EXPECT_FALSE(bar()->isVisible());
}

TEST_F(UpdateProgressTest, DuringAWaitTheBarRisesAndCountsTheSecondsDown) {
  const std::vector<Sample> samples = runUpdate();
  ASSERT_GE(samples.size(), 10u);
  QStringList texts;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (texts.isEmpty() || texts.last() != samples[i].text) texts << samples[i].text;
    if (i > 0) {
      EXPECT_GE(samples[i].value, samples[i - 1].value) << i;
    }
  }
  // The first step's share is done before the wait; the wait moves the bar on.
  EXPECT_GT(samples.front().value, 0);
  EXPECT_GT(samples.back().value, samples.front().value);
  EXPECT_TRUE(texts.contains("Restarting the unit, 3 s left")) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains("Restarting the unit, 2 s left")) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains("Restarting the unit, 1 s left")) << texts.join('|').toStdString();
}

TEST_F(UpdateProgressTest, ControlsAreHeldDuringTheUpdateAndTakeTheStepsStatesAfterIt) {
  const std::vector<Sample> samples = runUpdate();
  ASSERT_FALSE(samples.empty());
  for (const auto& [name, enabled] : samples.front().enabled) EXPECT_FALSE(enabled) << name;
  // "Find Server", the server box, "Help" and "Exit" as before; the others as the steps set them.
  const std::map<std::string, bool> after{
      {"cmdFindSrvrs", true}, {"combSrvrs", true}, {"cmdLink", true}, {"cmdLdFlash", false},
      {"cmdReboot", false},   {"cmdHelp", true},   {"cmdExit", true},
  };
  EXPECT_EQ(sample().enabled, after);
}

}  // namespace
