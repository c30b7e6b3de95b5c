#include "cli/TerminalPrompt.h"

#include "TerminalWait.h"

#include <algorithm>
#include <cctype>

namespace {
std::string TrimmedLowerCase(std::string word) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  word.erase(word.begin(), std::find_if_not(word.begin(), word.end(), space));
  word.erase(std::find_if_not(word.rbegin(), word.rend(), space).base(), word.end());
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}
}  // namespace

TerminalPrompt::TerminalPrompt(int inputFd, int wakeFd, std::chrono::milliseconds tickInterval)
    : inputFd_(inputFd), wakeFd_(wakeFd), tickInterval_(tickInterval) {}

std::optional<std::string> TerminalPrompt::takeLine() {
  const std::size_t end = pending_.find('\n');
  if (end == std::string::npos) {
    // Once the input has ended, leftover bytes count as a last line; the swap empties the buffer,
    // so the call after that finds nothing.
    if (!endOfInput_ || pending_.empty()) return std::nullopt;
    std::string last;  // the input ended without a line break
    last.swap(pending_);
    return last;
  }
  std::string line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

TerminalPrompt::Wait TerminalPrompt::waitUntil(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    switch (
        WaitForInput(inputFd_, wakeFd_, left.count() > 0 ? left : std::chrono::milliseconds(0))) {
      case InputWait::Interrupted:
        continue;  // a signal; its handler tells the watcher
      case InputWait::Failed:
        return Wait::Failed;
      case InputWait::Timeout:
        return Wait::Tick;
      case InputWait::Wake:
        return Wait::Stop;
      case InputWait::Input:
        return Wait::Input;
    }
  }
}

std::optional<std::string> TerminalPrompt::readLine() {
  // The echo is on only between these two calls; answered() also runs when no line came.
  if (input_ != nullptr) input_->listen();
  std::optional<std::string> line = waitForLine();
  if (input_ != nullptr) input_->answered();
  return line;
}

std::optional<std::string> TerminalPrompt::waitForLine() {
  auto nextTick = std::chrono::steady_clock::now() + tickInterval_;
  for (;;) {
    if (std::optional<std::string> line = takeLine()) return line;
    if (endOfInput_) return std::nullopt;
    switch (waitUntil(nextTick)) {
      case Wait::Stop:
      case Wait::Failed:
        return std::nullopt;
      case Wait::Tick:
        if (tick_) tick_();
        nextTick = std::chrono::steady_clock::now() + tickInterval_;
        break;
      case Wait::Input: {
        char bytes[256];
        const long n = ReadInput(inputFd_, bytes, sizeof bytes);
        if (n > 0) {
          pending_.append(bytes, static_cast<std::size_t>(n));
        } else if (n == 0 || !ReadMayRetry()) {
          endOfInput_ = true;
        }
        break;
      }
    }
  }
}

std::optional<std::string> AskOnTerminal(TerminalOutput& out, TerminalPrompt& prompt,
                                         const std::string& question) {
  out.prompt(question);
  std::optional<std::string> line = prompt.readLine();
  if (!line) out.noteLine("");  // the answer's line was never ended
  return line;
}

bool AgreesOnTerminal(TerminalOutput& out, TerminalPrompt& prompt, const std::string& question) {
  const std::optional<std::string> line = AskOnTerminal(out, prompt, question);
  if (!line) return false;
  const std::string word = TrimmedLowerCase(*line);
  return word == "yes" || word == "y";
}
