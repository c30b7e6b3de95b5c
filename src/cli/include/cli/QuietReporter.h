/*
 * Keeps each text and server entry it is given in a plain field, so a procedure that reads one
 * back gets what was last set, while buttons, redraws, beeps and help are dropped.
 */
#pragma once

#include "core/Reporter.h"

#include <QStringList>

// A reporting surface that shows nothing: for the command line's own reading of a unit,
// whose procedures' lines would only repeat what the run already showed. Error lines are kept.
class QuietReporter : public Reporter {
 public:
  const QStringList& errors() const { return errors_; }

  QString progressText() const override { return progress_; }
  void setProgressText(const QString& text) override { progress_ = text; }
  QString errorText() const override { return error_; }
  void setErrorText(const QString& text) override { error_ = text; }
  bool errorVisible() const override { return errorVisible_; }
  void setErrorVisible(bool visible) override {
    errorVisible_ = visible;
    // Text is collected when the box is shown, not when it is set, so setErrorText must come
    // first; showing the same text twice adds it twice.
    if (visible && !error_.isEmpty()) errors_ << error_;
  }
  QString serverResponseText() const override { return serverResponse_; }
  void setServerResponseText(const QString& text) override { serverResponse_ = text; }
  QString serverBoxText() const override { return serverBox_; }
  void setServerBoxText(const QString& text) override { serverBox_ = text; }
  void clearServerList() override { servers_.clear(); }
  void addServerEntry(const QString& entry) override { servers_ << entry; }
  int serverEntryCount() const override { return static_cast<int>(servers_.size()); }
  // value() gives an empty string for an index out of range.
  QString serverEntry(int index) const override { return servers_.value(index); }
  void setButtonEnabled(Button, bool) override {}
  void setLinkLostVisible(bool) override {}
  void refresh(Box) override {}
  void beep() override {}
  Answer showMessage(const QString&, const QString&, MessageButtons) override {
    // Answers at once, whichever buttons were offered, so a question never blocks the reading.
    return Answer::Cancel;
  }
  void showHelp(const QString&) override {}
  void endProgram() override {}

 private:
  QString progress_;
  QString error_;
  bool errorVisible_ = false;
  // Only grows: hiding the box or emptying the error text removes nothing.
  QStringList errors_;
  QString serverResponse_;
  QString serverBox_;
  QStringList servers_;
};
