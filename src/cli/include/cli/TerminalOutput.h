#pragma once

#include <QString>

#include <cstdio>
#include <mutex>

// Where the command line writes: progress lines on standard output, error lines on standard
// error, and on a terminal a progress bar kept on the last line. Safe to use from two threads
// (the interrupt watcher writes too).
class TerminalOutput {
 public:
  TerminalOutput(std::FILE* out, std::FILE* err, bool progressBar);

  // "[step 3  01:12] text": the step number and the time since the run began.
  void progressLine(int step, qint64 elapsedMs, const QString& text);
  void errorLine(const QString& text);
  void plainLine(const QString& text);
  // A question on the terminal, without a line break, for the answer to follow it.
  void plainPrompt(const QString& text);
  // Redraws the bar (when there is one) at `fraction` of the way, with the elapsed time.
  void bar(double fraction, qint64 elapsedMs);
  void beep();

 private:
  void write(std::FILE* to, const QString& line);
  void clearBar();

  std::FILE* out_;
  std::FILE* err_;
  bool progressBar_;
  bool barShown_ = false;
  double lastFraction_ = 0;
  std::mutex mutex_;
};

// A unit's reply as plain text for a terminal: control characters (which could move the
// cursor or change colours) are shown as '?'.
QString PlainTerminalText(const QString& text);
// "mm:ss" of a duration.
QString ElapsedText(qint64 ms);
