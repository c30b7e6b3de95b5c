#pragma once

#include "cli/RunLog.h"
#include "cli/TerminalOutput.h"
#include "core/Reporter.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

// How the command line answers the procedures' message boxes.
struct MessageAnswers {
  bool confirmed = false;        // --yes: the update's confirmation is given
  std::optional<bool> webPages;  // --web-pages yes|no
  bool terminal = false;         // questions without an answer are asked on the terminal
};

// The procedures' reporting surface on a terminal. Every line the window would add to its
// Progress Window is printed once, with the step number and the elapsed time; a replaced text
// starts a new step. Lines shown in the error box go to standard error. Message boxes are
// answered from the command line's options or asked on the terminal.
class TerminalReporter : public Reporter {
 public:
  // `progress` gives the fraction of the update done, for the bar; empty: no bar.
  TerminalReporter(TerminalOutput& out, RunLog& log, MessageAnswers answers,
                   std::function<double()> progress = {});

  // Identification completed: the window would now enable "Prgm  Flash".
  bool updateEnabled() const { return updateEnabled_; }
  // The update's confirmation was refused.
  bool declined() const { return declined_; }
  // The update's confirmation was given; read by the interrupt watcher.
  bool confirmed() const { return confirmed_; }
  // Redraws the progress bar, when there is one.
  void showBar();

  QString progressText() const override { return progress_; }
  void setProgressText(const QString& text) override;
  QString errorText() const override { return error_; }
  void setErrorText(const QString& text) override;
  bool errorVisible() const override { return errorVisible_; }
  void setErrorVisible(bool visible) override;
  QString serverResponseText() const override { return serverResponse_; }
  void setServerResponseText(const QString& text) override { serverResponse_ = text; }
  QString serverBoxText() const override { return serverBox_; }
  void setServerBoxText(const QString& text) override { serverBox_ = text; }
  void clearServerList() override { servers_.clear(); }
  void addServerEntry(const QString& entry) override { servers_ << entry; }
  int serverEntryCount() const override { return static_cast<int>(servers_.size()); }
  QString serverEntry(int index) const override { return servers_.value(index); }
  void setButtonEnabled(Button button, bool enabled) override;
  void setLinkLostVisible(bool) override {}
  void refresh(Box) override {}
  void beep() override { out_.beep(); }
  Answer showMessage(const QString& text, const QString& title, MessageButtons buttons) override;
  void showHelp(const QString&) override {}
  void endProgram() override {}

 private:
  void printLines(const QString& text);
  void printErrorOnce();
  Answer ask(const QString& question, MessageButtons buttons);

  TerminalOutput& out_;
  RunLog& log_;
  MessageAnswers answers_;
  std::function<double()> fraction_;
  QString progress_;
  QString error_;
  bool errorVisible_ = false;
  QString errorPrinted_;
  QString serverResponse_;
  QString serverBox_;
  QStringList servers_;
  bool updateEnabled_ = false;
  bool declined_ = false;
  std::atomic<bool> confirmed_{false};
};
