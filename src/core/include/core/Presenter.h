#pragma once

#include <string>
#include <vector>

// What a front end shows of the procedures: the window, or the command line on a terminal.
// It only presents; everything a procedure must remember stays with the procedure (OperatorDisplay,
// UnitState). Texts are bytes, one byte a character, as the unit has them; line breaks
// inside a text are kLineBreak. A front end converts a text once, where it shows it.
class Presenter {
 public:
  enum class Box { Progress, Error, ServerResponse };
  enum class Button { Link, LdFlash, Reboot, Exit };
  // YesNo has Yes as the default answer, YesNoDefaultNo has No.
  enum class Question { Ok, OkCancel, YesNo, YesNoDefaultNo };
  enum class Answer { Ok, Cancel, Yes, No };

  virtual ~Presenter() = default;

  // The Progress Window's whole text.
  virtual void showProgress(const std::string& text) = 0;
  // The error box: its line, and whether the box is shown. A hidden box keeps its line.
  virtual void showErrorLine(const std::string& line) = 0;
  virtual void setErrorVisible(bool visible) = 0;
  // The Server Response box's whole text.
  virtual void showServerResponse(const std::string& text) = 0;
  // The server box: its list, and the address it shows as selected. Showing an address counts
  // as a change of the box's text, which makes "Select and Create Link" available.
  virtual void clearServerList() = 0;
  virtual void addServerEntry(const std::string& address) = 0;
  virtual void showSelectedServer(const std::string& address) = 0;

  virtual void setButtonEnabled(Button button, bool enabled) = 0;
  virtual void setLinkLostVisible(bool visible) = 0;
  // Repaints the box at once, while the calling procedure goes on with blocking work.
  virtual void refresh(Box box) = 0;
  virtual void beep() = 0;
  // A modal question without icon; waits for the operator's answer. Closing it counts as
  // Cancel (or No).
  virtual Answer ask(const std::string& text, const std::string& title, Question buttons) = 0;
  // A modal list: the operator picks one of `choices` (one line each) or none. Returns the
  // index picked, or -1. A front end without lists picks none.
  virtual int choose(const std::string& text, const std::string& title,
                     const std::vector<std::string>& choices) {
    (void)text, (void)title, (void)choices;
    return -1;
  }
  // Opens a help file with the desktop's help viewer; the viewer layer reports problems.
  virtual void showHelp(const std::string& path) = 0;
  // Ends the program at once, without handling any further window event.
  virtual void endProgram() = 0;
};
