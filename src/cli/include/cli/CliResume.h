#pragma once

#include "cli/CliCommands.h"
#include "core/Outcomes.h"
#include "core/UnfinishedUpdate.h"

#include <string>

// What update does when the journal holds unfinished updates that fit the identified unit, or
// when --record names one.
struct ResumeChoice {
  enum class Kind {
    GoOn,     // nothing to finish, or the operator said no: the update goes on as today
    Finish,   // finish `record`
    Refused,  // --record names no record that fits, or several fit and none was chosen
  };
  Kind kind = Kind::GoOn;
  UnfinishedUpdate record;
  std::string errorLine;  // Refused: why
};

// Shows the fitting unfinished updates and takes the operator's choice: --record ID, or for
// one update its yes (--yes, or typed on the terminal), for several a number typed on the
// terminal. --yes alone never chooses among several.
ResumeChoice ChooseFromJournal(CliRun& r, const IdentificationOutcome& identified);

// identify: the unfinished updates that fit the unit, and how to finish them.
void ShowUnfinished(CliRun& r, const IdentificationOutcome& identified);
