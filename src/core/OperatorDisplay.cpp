/*
 * Keeps the texts the operator sees in members and passes each change to the presenter once it is
 * stored. An appended line reaches the presenter alone, while the member grows to the whole text,
 * joined with kLineBreak.
 */
#include "core/OperatorDisplay.h"

#include "core/SystemConstants.h"

void OperatorDisplay::setProgress(const std::string& text) {
  progress_ = text;
  presenter_.startProgress(text);
}

void OperatorDisplay::addProgress(const std::string& line) {
  progress_ += kLineBreak;
  progress_ += line;
  presenter_.addProgressLine(line);
}

void OperatorDisplay::showError(const std::string& line) {
  // Restoring an error does the same work without the beep.
  restoreError(line);
  presenter_.beep();
}

void OperatorDisplay::hideError() {
  // Only the flag falls; errorLine_ keeps its text.
  errorShown_ = false;
  presenter_.hideErrorLine();
}

void OperatorDisplay::restoreError(const std::string& line) {
  errorLine_ = line;
  errorShown_ = true;
  presenter_.showErrorLine(line);
}

void OperatorDisplay::setServerResponse(const std::string& text) {
  serverResponse_ = text;
  presenter_.startServerResponse(text);
}

void OperatorDisplay::addServerResponse(const std::string& line) {
  serverResponse_ += kLineBreak;
  serverResponse_ += line;
  presenter_.addServerResponseLine(line);
}

void OperatorDisplay::selectServer(const std::string& address) {
  selectedServer_ = address;
  presenter_.showSelectedServer(selectedServer_);
}
