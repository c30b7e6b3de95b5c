#pragma once

#include "cli/TerminalInput.h"
#include "cli/TerminalOutput.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// Answers typed on the terminal. While a question waits, `tick` runs every tick interval on
// the waiting thread (the keep-alive, as the window's timer runs it while a message box is
// open), and a stop request ends the wait.
class TerminalPrompt {
 public:
  // `wakeFd` becomes readable when the wait must end (-1: never).
  TerminalPrompt(int inputFd, int wakeFd, std::chrono::milliseconds tickInterval);

  void setTick(std::function<void()> tick) { tick_ = std::move(tick); }
  // The terminal's input, to be heard while a question waits; none: read as it is.
  void setInput(TerminalInput* input) { input_ = input; }
  // The next line typed, without its line break. Empty at the end of the input, on a read
  // error, or when a stop was requested.
  std::optional<std::string> readLine();

 private:
  enum class Wait { Input, Tick, Stop, Failed };
  Wait waitUntil(std::chrono::steady_clock::time_point deadline);
  std::optional<std::string> takeLine();
  std::optional<std::string> waitForLine();

  int inputFd_;
  int wakeFd_;
  std::chrono::milliseconds tickInterval_;
  std::function<void()> tick_;
  TerminalInput* input_ = nullptr;
  std::string pending_;  // read past the last line handed out
  bool endOfInput_ = false;
};

// Shows `question` and returns the line typed in answer to it; empty at the end of the input or
// when a stop was requested (the question's line is ended then).
std::optional<std::string> AskOnTerminal(TerminalOutput& out, TerminalPrompt& prompt,
                                         const std::string& question);
// Only "yes" or "y" agrees, in any case and with spaces around it; anything else, the end of
// the input or Ctrl+C refuses.
bool AgreesOnTerminal(TerminalOutput& out, TerminalPrompt& prompt, const std::string& question);
