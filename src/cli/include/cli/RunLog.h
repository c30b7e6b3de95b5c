#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

// What the command line knows of a unit at one moment.
struct UnitFacts {
  bool known = false;  // false: the unit could not be read
  QString identification;
  QString serialNumber;
  QString macAddress;
  QString userIdentification;  // empty: the unit holds none
  bool locked = false;
};

// The record of one run: its steps (a step begins whenever the progress text is replaced, as
// the window's Progress Window starts a new text), the error lines, the unit before and after,
// and the result. Written by the reporter and read by the interrupt watcher, so every member
// function locks.
class RunLog {
 public:
  RunLog(QString command, QString address);

  // Starts a step; returns its number (from 1).
  int beginStep();
  void addLine(const QString& line);
  void addError(const QString& line);
  int currentStep() const;
  QString currentStepName() const;
  qint64 elapsedMs() const;

  void setBefore(const UnitFacts& facts);
  void setAfter(const UnitFacts& facts);
  UnitFacts before() const;
  // Ends the run: the current step takes `lastStepOutcome` unless an error already marked it.
  void finish(const QString& result, int exitCode, const QString& lastStepOutcome);
  bool finished() const;

  QJsonObject report() const;
  // One line (compact JSON) for the history file: time, serial number, MAC address, old and
  // new identification, result.
  QByteArray historyLine() const;

 private:
  struct Step {
    int number = 0;
    QString name;
    QDateTime start;
    qint64 startMs = 0;
    qint64 endMs = -1;
    QString outcome = QStringLiteral("ok");
    QStringList lines;
  };
  void closeStep(qint64 atMs);

  mutable std::mutex mutex_;
  QString command_;
  QString address_;
  QDateTime start_;
  QDateTime end_;
  QElapsedTimer clock_;
  std::vector<Step> steps_;
  QStringList errors_;
  UnitFacts before_;
  UnitFacts after_;
  QString result_;
  int exitCode_ = -1;
};
