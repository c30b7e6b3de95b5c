#pragma once

#include "cli/Interruption.h"
#include "cli/RunLog.h"
#include "cli/TerminalOutput.h"
#include "cli/TerminalPrompt.h"
#include "core/Presenter.h"

#include <optional>
#include <string>

// How the command line answers the procedures' questions.
struct QuestionAnswers {
  bool confirmed = false;        // --yes: the update's confirmation is given
  std::optional<bool> webPages;  // --web-pages yes|no
  bool terminal = false;         // questions without an answer are asked on the terminal
  // --allow-older or --allow-reinstall: the question before programming firmware that is not
  // newer than the unit's is answered yes.
  bool sameOrOlderFirmware = false;
};

// The procedures' presentation on a terminal; it only presents. The lines the window would add
// to its Progress Window go into the run's record, each with the named step it falls in; the
// terminal shows the command line's own step lines instead. Lines shown in the error box go
// to standard error as "error:" lines. Questions are answered from the command line's options
// or asked on the terminal; the update's confirmation counts only when no Ctrl+C asked the run
// to stop first.
class TerminalPresenter : public Presenter {
 public:
  TerminalPresenter(TerminalOutput& out, RunLog& log, QuestionAnswers answers,
                    TerminalPrompt& prompt, Interruption& interruption);

  void showProgress(const std::string& text) override;
  void showErrorLine(const std::string& line) override;
  void setErrorVisible(bool visible) override;
  void showServerResponse(const std::string&) override {}
  void clearServerList() override {}
  void addServerEntry(const std::string&) override {}
  void showSelectedServer(const std::string&) override {}
  void setButtonEnabled(Button, bool) override {}
  void setLinkLostVisible(bool) override {}
  void refresh(Box) override {}
  void beep() override { out_.beep(); }
  Answer ask(const std::string& text, const std::string& title, Question buttons) override;
  void showHelp(const std::string&) override {}
  void endProgram() override {}

 private:
  void recordLines(const std::string& text);
  void printErrorOnce();
  bool confirmUpdate();
  bool agreesOnTerminal(const std::string& question);

  TerminalOutput& out_;
  RunLog& log_;
  QuestionAnswers answers_;
  TerminalPrompt& prompt_;
  Interruption& interruption_;
  std::string progress_;
  std::string error_;
  bool errorVisible_ = false;
  std::string errorRecorded_;
  std::string errorPrinted_;
};
