#pragma once

#include "cli/CliOptions.h"
#include "cli/Interruption.h"
#include "cli/RunLog.h"
#include "cli/TerminalOutput.h"
#include "cli/TerminalPrompt.h"
#include "core/Presenter.h"

#include <optional>
#include <string>

// The procedures' presentation on a terminal; it only presents. The lines the window would add
// to its Progress Window go into the run's record, each with the named step it falls in; the
// terminal shows the command line's own step lines instead. Lines shown in the error box go
// to standard error as "error:" lines. Decisions are answered by their kind from the command
// line's options or asked at `prompt` (none without a terminal: DecisionAnswers); the update's
// confirmation counts only when no Ctrl+C asked the run to stop first. The window's own
// controls are not there.
class TerminalPresenter : public Presenter {
 public:
  // `options` must outlive the presenter.
  TerminalPresenter(TerminalOutput& out, RunLog& log, const CliOptions& options,
                    TerminalPrompt* prompt, Interruption& interruption);

  void startProgress(const std::string& firstLine) override;
  void addProgressLine(const std::string& line) override;
  void showErrorLine(const std::string& line) override;
  void hideErrorLine() override { errorRecorded_.clear(); }
  void startServerResponse(const std::string&) override {}
  void addServerResponseLine(const std::string&) override {}
  void clearServerList() override {}
  void addServerEntry(const std::string&) override {}
  void showSelectedServer(const std::string&) override {}
  void refresh(Box) override {}
  void beep() override { out_.beep(); }
  bool decide(const Decision& decision) override;
  // The command line chooses among several unfinished updates itself (--record, or on the
  // terminal) before an update starts: a list that still comes is answered with none.
  int choose(const Choice&) override { return -1; }
  // What the unit's label says: from --label-serial or --label-mac, else typed on the
  // terminal; none without either.
  std::optional<std::string> ask(const Question& question) override;

 private:
  void recordLines(const std::string& text);
  bool askUnlessGiven(DecisionKind kind, const std::string& box);

  TerminalOutput& out_;
  RunLog& log_;
  const CliOptions& options_;
  TerminalPrompt* prompt_;
  Interruption& interruption_;
  // The Progress Window's text while it is one line started, and nothing added since.
  std::optional<std::string> soleProgressLine_;
  std::string errorRecorded_;
  std::string errorPrinted_;
};
