#pragma once

#include "core/UpdateSteps.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

#include <functional>
#include <optional>

// The window's bar during the update: how far the update has come by the named steps' shares
// of the time (as the command line's bar), what it is doing ("Restarting the unit") and, in a
// wait, the seconds left. It moves during every wait and library call, since the window's
// thread serves its timer meanwhile. Hidden outside the update; it follows the steps as the
// session's StepObserver.
class UpdateProgressBar : public QProgressBar, public StepObserver {
 public:
  static constexpr int kRedrawIntervalMs = 250;

  explicit UpdateProgressBar(QWidget* parent);

  // Called when the first step after identification starts: the update is under way.
  void setUpdateStarted(std::function<void()> started) { updateStarted_ = std::move(started); }
  // The update has ended: the bar goes.
  void endUpdate();
  bool updateUnderWay() const { return step_.has_value(); }

  void stepStarted(UpdateStep step) override;
  void stepEnded(UpdateStep step, const StepOutcome& outcome) override;
  // A timed wait of `seconds` starts; 0: the wait has ended.
  void waitTold(double seconds);
  // How many times faster the clock's waits pass than the time on the wall (the tests' scale).
  void setWaitScale(double scale) { waitScale_ = scale; }

 private:
  void redraw();
  double waitElapsedSeconds() const;

  QTimer redrawTimer_;
  QElapsedTimer sinceStepStart_;
  std::function<void()> updateStarted_;
  std::optional<UpdateStep> step_;
  bool stepEnded_ = false;
  // On the tests' time scale the waits pass faster than the time on the wall: the step's
  // time counts them as the clock does.
  double waitScale_ = 1;
  double waitedInStep_ = 0;  // ended waits of the step, in the clock's seconds
  double waitSeconds_ = 0;   // the wait going on; 0: none
  QElapsedTimer sinceWaitStart_;
};
