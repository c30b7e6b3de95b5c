#pragma once

#include <string>

// What only the window has: its buttons, the link-lost label, help and the end of the program.
// The procedures reach it through Presenter::windowSurface() and leave it alone where a front
// end has none (the command line).
class WindowSurface {
 public:
  enum class Button { Link, LdFlash, Reboot, Exit };

  virtual ~WindowSurface() = default;

  virtual void setButtonEnabled(Button button, bool enabled) = 0;
  virtual void setLinkLostVisible(bool visible) = 0;
  // Opens a help file with the desktop's help viewer; the viewer layer reports problems.
  virtual void showHelp(const std::string& path) = 0;
  // Ends the program at once, without handling any further window event.
  virtual void endProgram() = 0;
};
