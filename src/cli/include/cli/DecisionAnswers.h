#pragma once

#include "cli/CliOptions.h"
#include "cli/TerminalOutput.h"
#include "cli/TerminalPrompt.h"
#include "core/Decision.h"

#include <optional>

// How the command line answers each kind of the procedures' decisions, in one place: from its
// options, or, where they leave a decision open, by the operator on the terminal. The firmware
// policy is here too: same or older firmware goes on a unit only when an option asks for it.
struct DecisionAnswer {
  std::optional<bool> given;  // by the options; none: asked on the terminal
  const char* question;       // what the terminal asks when the options leave it open
};

DecisionAnswer AnswerFor(const CliOptions& options, DecisionKind kind);

// The command line's answer to a decision of `kind`: the options' answer, or the operator's
// typed at `prompt`; without a terminal (`prompt` null) an open decision is answered no.
bool Decide(const CliOptions& options, DecisionKind kind, TerminalOutput& out,
            TerminalPrompt* prompt);
