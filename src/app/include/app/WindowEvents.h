#pragma once

#include <string>

// The handlers behind the window's events. The window only routes; what each event does lives
// in the procedures (ProcedureEvents), so the window can be tested with a recording stand-in.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;

  virtual void onFindServer() = 0;  // "Find Server"
  // "Select and Create Link", with the server box's text at the click, one byte a character.
  virtual void onLink(const std::string& serverBoxText) = 0;
  virtual void onLdFlash() = 0;      // "Prgm  Flash"
  virtual void onReboot() = 0;       // "Save +  Reboot"
  virtual void onHelp() = 0;         // "Help"
  virtual void onExit() = 0;         // "Exit", and the window's close box
  virtual void onDoubleClick() = 0;  // double-click on a free part of the window
  virtual void onTimerTick() = 0;    // tick of the keep-alive timer
};
