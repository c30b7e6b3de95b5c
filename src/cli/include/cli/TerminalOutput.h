#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

// Where the command line writes: results on standard output; progress, questions, warnings and
// "error:" lines on standard error, with on a terminal a progress bar kept on its last line.
// Texts are bytes, one byte a character (Latin-1), as the procedures have them; they are
// converted once, here. Safe to use from two threads (the interrupt watcher writes too).
class TerminalOutput {
 public:
  TerminalOutput(std::FILE* out, std::FILE* err, bool progressBar);

  // The terminal's width in columns, asked at every drawing of the bar (the window may be
  // resized); 0: not known. Standard error's terminal unless a test says otherwise.
  void setColumns(std::function<int()> columns) { columns_ = std::move(columns); }

  // "[step 3  01:12] text": the named step's number and the time since the run began; a line
  // outside the named steps (step 0) shows only the time: "[01:12] text".
  void progressLine(int step, std::int64_t elapsedMs, const std::string& text);
  // "error: text"
  void errorLine(const std::string& text);
  // "warning: text"
  void warningLine(const std::string& text);
  // A line for the operator that is neither a result nor an error: a question, a note.
  void noteLine(const std::string& text);
  // A result, on standard output.
  void resultLine(const std::string& text);
  // A question on the terminal, without a line break, for the answer to follow it.
  void prompt(const std::string& text);
  // Draws the bar (when there is one) at `fraction` of the way, with the elapsed time and what
  // the update is doing ("restarting, 8 s left"). Once drawn, it stays below every later line
  // until the next prompt or until the run's end. Each drawing erases what an earlier, longer
  // one left, and is cut to the terminal's width so that it never wraps onto a second line.
  void bar(double fraction, std::int64_t elapsedMs, const std::string& activity);
  // Takes the bar away for good: the run's last lines follow.
  void endBar();
  void beep();

 private:
  void write(std::FILE* to, const std::string& line);
  void clearBar();
  void drawBar();

  std::FILE* out_;
  std::FILE* err_;
  bool progressBar_;
  bool barShown_ = false;
  bool barWanted_ = false;
  double fraction_ = 0;
  std::int64_t elapsedMs_ = 0;
  std::string activity_;
  std::function<int()> columns_;
  std::mutex mutex_;
};

// The unit's bytes as plain text for a terminal, in the terminal's encoding: control characters
// (which could move the cursor, set the title or change colours) are shown escaped ("\x1b").
std::string PlainTerminalText(const std::string& text);
// The same for a text in UTF-8: a path, a server's message.
std::string PlainTerminalUtf8(const std::string& text);
// "mm:ss" of a duration.
std::string ElapsedText(std::int64_t ms);
