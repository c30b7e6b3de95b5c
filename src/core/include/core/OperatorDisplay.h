#pragma once

#include "core/Presenter.h"

#include <string>

// What the procedures have shown the operator, kept by the procedures themselves: the Progress
// Window's lines, the error line, the Server Response text. Every change is passed on to the
// front end's Presenter as the line it adds, so that the Presenter never has to be asked what it
// shows.
class OperatorDisplay {
 public:
  explicit OperatorDisplay(Presenter& presenter) : presenter_(presenter) {}

  Presenter& presenter() { return presenter_; }

  // The Progress Window's text becomes `text`.
  void setProgress(const std::string& text);
  // The Progress Window's text becomes its current text, a line break, then `line`.
  void addProgress(const std::string& line);
  const std::string& progress() const { return progress_; }

  // The error box shows `line`, the system beep sounds.
  void showError(const std::string& line);
  // The error box is hidden; its line stays.
  void hideError();
  // Shows the error box again with `line`, without a beep (a line that a later command hid).
  void restoreError(const std::string& line);
  const std::string& errorLine() const { return errorLine_; }
  bool errorShown() const { return errorShown_; }

  // The Server Response box's text becomes `text`, or gets `line` appended after a line break.
  void setServerResponse(const std::string& text);
  void addServerResponse(const std::string& line);
  const std::string& serverResponse() const { return serverResponse_; }

  // The address a search found, shown in the server box.
  void selectServer(const std::string& address);
  // The address the operator chose in the server box: remembered, already shown.
  void rememberServer(const std::string& address) { selectedServer_ = address; }
  const std::string& selectedServer() const { return selectedServer_; }

  void refresh(Presenter::Box box) { presenter_.refresh(box); }
  void beep() { presenter_.beep(); }

 private:
  Presenter& presenter_;
  std::string progress_;
  std::string errorLine_;
  bool errorShown_ = false;
  std::string serverResponse_;
  std::string selectedServer_;
};
