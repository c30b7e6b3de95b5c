#pragma once

#include "cli/CliOptions.h"
#include "cli/RunLog.h"
#include "cli/TerminalOutput.h"
#include "cli/TerminalReporter.h"
#include "cli/UpdateMilestones.h"
#include "core/ProcedureContext.h"

#include <QString>

#include <functional>

// Everything a command works with.
struct CliRun {
  const CliOptions& options;
  ProcedureContext& u;  // its reporter is `ui`, its library `milestones`
  TerminalReporter& ui;
  TerminalOutput& out;
  RunLog& log;
  UpdateMilestones& milestones;
  // Writes the report and the history line; also called when a second Ctrl+C ends the run.
  std::function<void()> saveRecords;
};

struct CliOutcome {
  int exitCode;
  QString result;  // for the report and the history: "updated and verified", "failed", ...
  QString lastStepOutcome = QStringLiteral("ok");
};

CliOutcome RunFind(CliRun& r);
CliOutcome RunIdentify(CliRun& r);
CliOutcome RunUpdate(CliRun& r);
