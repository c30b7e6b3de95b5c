/*
 * Answers the update's yes or no questions from the options where they decide, and on the terminal
 * otherwise. AnswerFor pairs an optional answer with an optional question, and Decide asks only
 * when the answer is missing.
 */
#include "cli/DecisionAnswers.h"

namespace {
// --yes gives its answer; without it the operator is asked.
std::optional<bool> GivenByYes(const CliOptions& options) {
  return options.yes ? std::optional<bool>(true) : std::nullopt;
}
}  // namespace

DecisionAnswer AnswerFor(const CliOptions& options, DecisionKind kind) {
  switch (kind) {
    case DecisionKind::ConfirmUpdate:
      return {GivenByYes(options), "Go on? (yes/no) "};
    case DecisionKind::ReloadWebPages:
      // --yes does not answer this one; only --web-pages does.
      return {options.webPages, "(yes/no) "};
    case DecisionKind::ProgramSameFirmware:
      // A plain bool always counts as given, so a missing switch means no and nothing is asked.
      return {options.allowReinstall, nullptr};
    case DecisionKind::ProgramOlderFirmware:
      return {options.allowOlder, nullptr};
    case DecisionKind::FinishUnfinishedUpdate:
      return {GivenByYes(options), "Finish this update now? (yes/no) "};
    case DecisionKind::WrongAddress:
      return {true, nullptr};  // a notice: only acknowledged
  }
  return {false, nullptr};
}

bool Decide(const CliOptions& options, DecisionKind kind, TerminalOutput& out,
            TerminalPrompt* prompt) {
  const DecisionAnswer answer = AnswerFor(options, kind);
  if (answer.given) return *answer.given;
  // Without a terminal the answer is no.
  return prompt != nullptr && answer.question != nullptr &&
         AgreesOnTerminal(out, *prompt, answer.question);
}
