#pragma once

#include "core/UnitFacts.h"
#include "core/UpdateSteps.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The record of one run: the named steps as the procedures report them, the Progress Window
// lines (each in the step running or last run; before the first step, apart), the error lines, the
// unit before and after, and the result. Texts are bytes as the procedures have them. Written on
// the procedures' thread and read by the interrupt watcher, so every member function locks.
class RunLog {
 public:
  // Milliseconds on a monotonic clock, from any fixed point.
  using MonotonicMs = std::function<std::int64_t()>;

  RunLog(std::string command, std::string address, MonotonicMs now = {});

  void stepStarted(UpdateStep step);
  void stepEnded(UpdateStep step, const StepOutcome& outcome);
  // The number of the named step running now (identification is 1), 0 between steps.
  int runningStep() const;
  // The named step running now or last run; empty before the first.
  std::optional<UpdateStep> lastStep() const;
  // How far the update (the steps after identification) has come, from 0 to 1; within a step
  // by its expected time. Empty before the first of those steps.
  std::optional<double> updateFraction() const;

  // Keeps a Progress Window line; returns the number of the step it belongs to: the step
  // running, or between steps the one last run; 0 before the first step.
  int addLine(const std::string& line);
  // Keeps an error line. One shown during a step that then ended well was made good by the
  // step's own retries (a search that found the rebooted unit at a later try): the report
  // keeps it apart from the errors.
  void addError(const std::string& line);
  // The journal's record of the run, named in the report.
  void setRecordId(const std::string& id);
  std::int64_t elapsedMs() const;

  void setBefore(const UnitFacts& facts);
  // Empty: the unit could not be read.
  void setAfter(const std::optional<UnitFacts>& facts);
  bool beforeKnown() const;

  // Ends the run. A step still running then failed.
  void finish(const std::string& result, int exitCode);
  // Ends the run at a second Ctrl+C: the step running then was interrupted.
  void finishInterrupted(const std::string& result, int exitCode);

  QJsonObject report() const;
  // One line (compact JSON) for the history file: time, serial number, MAC address, old and
  // new identification, result.
  QByteArray historyLine() const;

 private:
  struct Step {
    UpdateStep step;
    QDateTime start;
    std::int64_t startMs = 0;
    std::int64_t endMs = -1;  // -1: running
    std::string outcome = "ok";
    std::vector<std::string> lines;
  };
  Step* running();
  const Step* running() const;
  void end(const std::string& result, int exitCode, const std::string& runningOutcome);

  mutable std::mutex mutex_;
  MonotonicMs now_;
  std::string command_;
  std::string address_;
  QDateTime start_;
  QDateTime end_;
  std::vector<Step> steps_;
  std::vector<std::string> linesOutsideSteps_;
  struct ErrorLine {
    std::string line;
    std::size_t step;  // the index of the step running then; npos: none ran
  };
  std::vector<ErrorLine> errors_;
  std::string recordId_;
  std::optional<UnitFacts> before_;
  std::optional<UnitFacts> after_;
  std::string result_;
  int exitCode_ = -1;
};
