/*
 * Keeps the texts the operator sees and pushes every change to the presenter, storing first and
 * then passing on the stored copy. Additions resend the whole accumulated text, because the
 * presenter's calls replace a box's content.
 */
#include "core/OperatorDisplay.h"

#include "core/SystemConstants.h"

void OperatorDisplay::setProgress(const std::string& text) {
  progress_ = text;
  presenter_.showProgress(progress_);
}

void OperatorDisplay::addProgress(const std::string& line) {
  // The break goes in even when the text is empty, so a first line added this way follows a blank
  // one.
  progress_ += kLineBreak;
  progress_ += line;
  presenter_.showProgress(progress_);
}

void OperatorDisplay::showError(const std::string& line) {
  restoreError(line);
  presenter_.beep();
}

void OperatorDisplay::hideError() {
  // errorLine_ is left alone, so errorLine() still returns the hidden line.
  errorShown_ = false;
  presenter_.setErrorVisible(false);
}

void OperatorDisplay::restoreError(const std::string& line) {
  errorLine_ = line;
  errorShown_ = true;
  // The line is set before the box appears, so the previous error never flashes up.
  presenter_.showErrorLine(errorLine_);
  presenter_.setErrorVisible(true);
}

void OperatorDisplay::setServerResponse(const std::string& text) {
  serverResponse_ = text;
  presenter_.showServerResponse(serverResponse_);
}

void OperatorDisplay::addServerResponse(const std::string& line) {
  serverResponse_ += kLineBreak;
  serverResponse_ += line;
  presenter_.showServerResponse(serverResponse_);
}

void OperatorDisplay::selectServer(const std::string& address) {
  selectedServer_ = address;
  presenter_.showSelectedServer(selectedServer_);
}
