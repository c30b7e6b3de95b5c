#include "cli/TerminalOutput.h"

#include "cli/TerminalWidth.h"
#include "core/TerminalText.h"

#include <QString>

#include <algorithm>

namespace {
constexpr int kBarWidth = 30;

std::string TwoDigits(std::int64_t value) {
  return std::string(value < 10 ? "0" : "") + std::to_string(value);
}
}  // namespace

namespace {
std::string Local(const std::string& utf8) {
#ifdef _WIN32
  return utf8;  // the console is told so (PrepareConsoleOutput)
#else
  return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())).toLocal8Bit().toStdString();
#endif
}
}  // namespace

std::string PlainTerminalText(const std::string& text) {
  return Local(TerminalText(text));
}

std::string PlainTerminalUtf8(const std::string& text) {
  return Local(TerminalTextOfUtf8(text));
}

std::string ElapsedText(std::int64_t ms) {
  // Negative times count as zero, and minutes are not folded into hours: 3725000 ms is 3725 s,
  // shown as 62:05.
  const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
  return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

TerminalOutput::TerminalOutput(std::FILE* out, std::FILE* err, bool progressBar)
    : out_(out),
      err_(err),
      progressBar_(progressBar),
      columns_([err] { return TerminalColumns(err); }) {}

void TerminalOutput::progressLine(int step, std::int64_t elapsedMs, const std::string& text) {
  // Step 3 after 65 s gives "[step 3  01:05] text"; a step of zero or less leaves the number out:
  // "[01:05] text". The lock is taken in noteLine(), so it must not be taken here.
  const std::string prefix = step > 0 ? "[step " + std::to_string(step) + "  " : "[";
  noteLine(prefix + ElapsedText(elapsedMs) + "] " + text);
}

void TerminalOutput::errorLine(const std::string& text) {
  noteLine("error: " + text);
}

void TerminalOutput::warningLine(const std::string& text) {
  noteLine("warning: " + text);
}

void TerminalOutput::noteLine(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clearBar();
  // A result written before stays before it, where both streams share a terminal.
  std::fflush(out_);
  write(err_, PlainTerminalText(text));
  drawBar();
}

void TerminalOutput::resultLine(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clearBar();
  write(out_, PlainTerminalText(text));
  drawBar();
}

void TerminalOutput::prompt(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clearBar();
  barWanted_ = false;  // the answer is typed on this line
  std::fflush(out_);
  std::fputs(PlainTerminalText(text).c_str(), err_);
  std::fflush(err_);
}

void TerminalOutput::bar(double fraction, std::int64_t elapsedMs, const std::string& activity) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!progressBar_) return;
  // Keeps the fraction within 0 to 1, since drawBar() builds strings whose lengths would otherwise
  // go negative.
  fraction_ = std::clamp(fraction, 0.0, 1.0);
  elapsedMs_ = elapsedMs;
  activity_ = activity;
  barWanted_ = true;
  drawBar();
}

void TerminalOutput::endBar() {
  std::lock_guard<std::mutex> lock(mutex_);
  clearBar();
  barWanted_ = false;
  progressBar_ = false;
}

void TerminalOutput::beep() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!progressBar_) return;
  std::fputc('\a', err_);
  std::fflush(err_);
}

void TerminalOutput::write(std::FILE* to, const std::string& line) {
  std::fputs(line.c_str(), to);
  std::fputc('\n', to);
  std::fflush(to);
}

void TerminalOutput::drawBar() {
  if (!barWanted_) return;
  const int filled = static_cast<int>(fraction_ * kBarWidth + 0.5);
  const int percent = static_cast<int>(fraction_ * 100 + 0.5);
  std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] ";
  line += std::string(percent < 10 ? 2 : percent < 100 ? 1 : 0, ' ') + std::to_string(percent);
  line += "%  " + ElapsedText(elapsedMs_);
  if (!activity_.empty()) line += "  " + activity_;
  // One column stays free: a line that fills the last one wraps on some terminals.
  const int columns = columns_ ? columns_() : 0;
  if (columns > 1 && line.size() >= static_cast<std::size_t>(columns)) line.resize(columns - 1);
  std::fputs(("\r" + line + "\033[K").c_str(), err_);
  std::fflush(err_);
  barShown_ = true;
}

void TerminalOutput::clearBar() {
  if (!barShown_) return;
  // Returns to the start of the line and erases it to its end, so the next text starts on an empty
  // line.
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  barShown_ = false;
}
