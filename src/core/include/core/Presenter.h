#pragma once

#include "core/Decision.h"
#include "core/WindowSurface.h"

#include <optional>
#include <string>

// What a front end shows of the procedures: the window, or the command line on a terminal.
// It only presents; everything a procedure must remember stays with the procedure (OperatorDisplay,
// UnitState). Texts are bytes, one byte a character, as the unit has them; they come one line
// at a time, never as a whole text again (a line may itself hold kLineBreak where a procedure
// breaks it). A front end converts a text once, where it shows it.
class Presenter {
 public:
  enum class Box { Progress, Error, ServerResponse };

  virtual ~Presenter() = default;

  // The Progress Window: a new text that starts with `firstLine`, or `line` added to its text
  // after a line break.
  virtual void startProgress(const std::string& firstLine) = 0;
  virtual void addProgressLine(const std::string& line) = 0;
  // The error box shown with `line` (a new line, or one that a later command had hidden), or
  // hidden; a hidden box keeps its line.
  virtual void showErrorLine(const std::string& line) = 0;
  virtual void hideErrorLine() = 0;
  // The Server Response box, as the Progress Window.
  virtual void startServerResponse(const std::string& firstLine) = 0;
  virtual void addServerResponseLine(const std::string& line) = 0;
  // The server box: its list, and the address it shows as selected. Showing an address counts
  // as a change of the box's text, which makes "Select and Create Link" available.
  virtual void clearServerList() = 0;
  virtual void addServerEntry(const std::string& address) = 0;
  virtual void showSelectedServer(const std::string& address) = 0;

  // Repaints the box at once, while the calling procedure goes on with blocking work.
  virtual void refresh(Box box) = 0;
  virtual void beep() = 0;

  // Waits for the operator's decision: true to go on (OK, Yes), false not to (Cancel, No, or
  // the question closed). A notice is only acknowledged: true.
  virtual bool decide(const Decision& decision) = 0;
  // The index of the option the operator picked, or -1 for none; for a closable choice
  // CloseOption(index) when the operator asked to close that option's record.
  virtual int choose(const Choice& choice) = 0;
  // The text the operator typed in answer; none when the question was cancelled or cannot be
  // asked (a front end without a way to ask never answers).
  virtual std::optional<std::string> ask(const Question&) { return std::nullopt; }

  // What only the window has; none for a front end without it.
  virtual WindowSurface* windowSurface() { return nullptr; }
};
