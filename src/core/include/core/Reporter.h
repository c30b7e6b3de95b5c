#pragma once

#include <QString>

// The narrow window surface that the procedures use to tell the operator what happens.
// The main window implements it; tests implement it with a recording fake.
class Reporter {
 public:
  enum class Box { Progress, Error, ServerResponse };
  enum class Button { Link, LdFlash, Reboot, Exit };
  enum class MessageButtons { Ok, OkCancel, YesNo };
  enum class Answer { Ok, Cancel, Yes, No };

  virtual ~Reporter() = default;

  // Progress Window (txtResults).
  virtual QString progressText() const = 0;
  virtual void setProgressText(const QString& text) = 0;

  // Error box (txtError).
  virtual QString errorText() const = 0;
  virtual void setErrorText(const QString& text) = 0;
  virtual bool errorVisible() const = 0;
  virtual void setErrorVisible(bool visible) = 0;

  // Server Response box (txtSvrResp).
  virtual QString serverResponseText() const = 0;
  virtual void setServerResponseText(const QString& text) = 0;

  // Server box (combSrvrs). Setting the text counts as a change of the box's text, whose
  // handler enables "Select and Create Link".
  virtual QString serverBoxText() const = 0;
  virtual void setServerBoxText(const QString& text) = 0;
  virtual void clearServerList() = 0;
  virtual void addServerEntry(const QString& entry) = 0;
  virtual int serverEntryCount() const = 0;
  virtual QString serverEntry(int index) const = 0;

  virtual void setButtonEnabled(Button button, bool enabled) = 0;
  virtual void setLinkLostVisible(bool visible) = 0;

  // Repaints the box at once, while the calling handler goes on with blocking work.
  virtual void refresh(Box box) = 0;
  virtual void beep() = 0;
  // Modal message box without icon; waits for the operator's answer. Closing the box counts
  // as Cancel (or No).
  virtual Answer showMessage(const QString& text, const QString& title, MessageButtons buttons) = 0;

  // Opens a help file with the desktop's help viewer; the viewer layer reports problems.
  virtual void showHelp(const QString& path) = 0;
  // Ends the program at once, without handling any further window event.
  virtual void endProgram() = 0;
};
