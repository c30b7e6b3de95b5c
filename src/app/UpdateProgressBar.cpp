/*
 * Draws the update's progress from the notices of steps and waits, with a timer moving the bar
 * between them. The bar stays hidden until the first step after identification and is reset when
 * the update ends. Time inside a step is measured both by the clock and by the waits told, and the
 * larger one counts.
 */
#include "app/UpdateProgressBar.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kBarSteps = 100;
constexpr double kCountdownFromSeconds = 2;
}  // namespace

UpdateProgressBar::UpdateProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, kBarSteps);
  setValue(0);
  setTextVisible(true);
  setAlignment(Qt::AlignCenter);
  setAccessibleName(QStringLiteral("Update progress"));
  hide();
  redrawTimer_.setInterval(kRedrawIntervalMs);
  QObject::connect(&redrawTimer_, &QTimer::timeout, this, [this] { redraw(); });
}

void UpdateProgressBar::stepStarted(UpdateStep step) {
  if (step == UpdateStep::Identification) return;
  const bool first = !step_.has_value();
  step_ = step;
  stepEnded_ = false;
  waitedInStep_ = 0;
  waitSeconds_ = 0;
  sinceStepStart_.start();
  // Only the first step of an update shows the bar and tells the window that the update has begun;
  // later ones just restart the step's times.
  if (first) {
    setValue(0);
    show();
    redrawTimer_.start();
    if (updateStarted_) updateStarted_();
  }
  redraw();
}

void UpdateProgressBar::stepEnded(UpdateStep step, const StepOutcome&) {
  if (!step_ || step != *step_) return;
  stepEnded_ = true;
  waitSeconds_ = 0;
  redraw();
}

void UpdateProgressBar::waitTold(double seconds) {
  if (!step_) return;
  if (seconds > 0) {
    waitSeconds_ = seconds;
    sinceWaitStart_.start();
  } else if (waitSeconds_ > 0) {
    // A notice of zero ends the wait, which is credited in full: a told wait of 10 s adds 10,
    // whatever the clock says.
    waitedInStep_ += waitSeconds_;
    waitSeconds_ = 0;
  }
  redraw();
}

double UpdateProgressBar::waitElapsedSeconds() const {
  if (waitSeconds_ <= 0) return 0;
  // The scale turns real time into told time: at a scale of 10, half a second counts as 5 s, and
  // never more than the wait's length.
  return std::min(waitSeconds_, sinceWaitStart_.elapsed() / 1000.0 * waitScale_);
}

void UpdateProgressBar::endUpdate() {
  redrawTimer_.stop();
  // With no step set, late wait notices and redraws do nothing, and the next step counts as a
  // first one again.
  step_.reset();
  hide();
  setValue(0);
}

void UpdateProgressBar::redraw() {
  if (!step_) return;
  const double inWaits = waitedInStep_ + waitElapsedSeconds();
  // An ended step counts with its whole expected time, however quickly it went.
  const double seconds = stepEnded_ ? DescribeStep(*step_).expectedSeconds
                                    : std::max(sinceStepStart_.elapsed() / 1000.0, inWaits);
  const int reached = static_cast<int>(UpdateFraction(*step_, seconds) * kBarSteps);
  // The bar never goes back, also where a step took less than its share.
  setValue(std::max(value(), reached));
  QString text = QString::fromStdString(StepActivity(*step_));
  // Rounded up: 7.2 s into a wait of 10 s, the 2.8 s remaining show as 3.
  const long left = std::lround(std::ceil(waitSeconds_ - waitElapsedSeconds()));
  // Only the update's long waits (a reboot's 10 s) are worth a countdown.
  if (waitSeconds_ >= kCountdownFromSeconds && left > 0)
    text += QStringLiteral(", %1 s left").arg(left);
  setFormat(text);
}
