#pragma once

#include "cli/CliOptions.h"
#include "cli/Interruption.h"
#include "cli/RunLog.h"
#include "cli/TerminalInput.h"
#include "cli/TerminalOutput.h"
#include "cli/TerminalPrompt.h"
#include "core/Outcomes.h"
#include "core/UpdateSession.h"

#include <functional>
#include <string>
#include <vector>

// Everything a command works with, given by the program or by a test.
struct CliRun {
  const CliOptions& options;
  // Its Presenter shows the run, its observer follows the named steps into `log`.
  UpdateSession& u;
  TerminalOutput& out;
  RunLog& log;
  Interruption& interruption;
  // Writes the report and the history line; also called when a second Ctrl+C ends the run.
  std::function<void()> saveRecords;

  // Kept by the update before it asks for confirmation, for the advice after a cut.
  std::vector<ValueToRestore> atRisk;
  bool lockOpened = false;
  // The terminal's input, silenced while the update runs; restored when a cut ends the run.
  TerminalInput* input = nullptr;
  // Where the operator answers a question; null without a terminal.
  TerminalPrompt* prompt = nullptr;

  // An "error:" line of the command line's own: printed, and kept in the run's report.
  void error(const std::string& line) {
    log.addError(line);
    out.errorLine(line);
  }
};

struct CommandOutcome {
  int exitCode;
  std::string result;  // for the report and the history: "updated and verified", "failed", ...
};

CommandOutcome RunFindCommand(CliRun& r);
CommandOutcome RunIdentifyCommand(CliRun& r);
CommandOutcome RunUpdateCommand(CliRun& r);

// One Ctrl+C during identify or update, on the interrupt watcher's thread. True when the
// program must end now: the update was cut, after saying where and what the unit may need,
// and after the records were saved.
bool EndsRunOnInterrupt(CliRun& r);
