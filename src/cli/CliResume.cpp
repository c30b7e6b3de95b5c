#include "cli/CliResume.h"

#include "cli/DecisionAnswers.h"
#include "update/UpdateFinishing.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

std::string Lowered(const std::string& text) {
  std::string word;
  for (const char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// The line typed in answer to `question`; empty without a terminal, at the end of the input,
// or when Ctrl+C asked the run to stop.
std::optional<std::string> Answer(CliRun& r, const std::string& question) {
  if (r.prompt == nullptr) return std::nullopt;
  return AskOnTerminal(r.out, *r.prompt, question);
}

// How a line about the journal's records is printed: as a note beside a question, or as part
// of identify's result.
using Print = void (TerminalOutput::*)(const std::string&);

void ShowOne(CliRun& r, const UnfinishedUpdate& record, Print print = &TerminalOutput::noteLine) {
  for (const std::string& line : UnfinishedUpdateLines(record)) (r.out.*print)(line);
  (r.out.*print)("Record: " + record.id);
}

void ShowSeveral(CliRun& r, const std::vector<UnfinishedUpdate>& records,
                 Print print = &TerminalOutput::noteLine) {
  (r.out.*print)("Several unfinished updates may belong to this unit:");
  for (std::size_t i = 0; i < records.size(); ++i) {
    (r.out.*print)(std::to_string(i + 1) + ". " + UnfinishedUpdateSummary(records[i]) +
                   "  record " + records[i].id);
  }
}

ResumeChoice Finish(const UnfinishedUpdate& record) {
  return {ResumeChoice::Kind::Finish, record, {}};
}

ResumeChoice GoOn(CliRun& r) {
  r.out.noteLine("The update is not finished; the journal keeps it for a later run.");
  return {};
}

ResumeChoice Refused(std::string errorLine) {
  return {ResumeChoice::Kind::Refused, {}, std::move(errorLine)};
}

ResumeChoice ChooseNamed(CliRun& r, const std::vector<UnfinishedUpdate>& fitting) {
  const auto named = std::find_if(fitting.begin(), fitting.end(), [&](const UnfinishedUpdate& u) {
    return u.id == r.options.recordId;
  });
  // A record's values only ever go to its own unit.
  if (named == fitting.end()) {
    return Refused("No unfinished update with the record " + r.options.recordId +
                   " fits the unit at " + r.options.address + "; nothing was changed.");
  }
  ShowOne(r, *named);
  return Finish(*named);
}

ResumeChoice ChooseOne(CliRun& r, const UnfinishedUpdate& record) {
  ShowOne(r, record);
  if (Decide(r.options, DecisionKind::FinishUnfinishedUpdate, r.out, r.prompt))
    return Finish(record);
  return GoOn(r);
}

ResumeChoice ChooseAmong(CliRun& r, const std::vector<UnfinishedUpdate>& fitting) {
  ShowSeveral(r, fitting);
  if (r.prompt == nullptr) {
    return Refused("Several unfinished updates fit the unit at " + r.options.address +
                   ": name the one to finish with --record ID (--yes alone never chooses "
                   "among them); nothing was changed.");
  }
  const std::optional<std::string> answer =
      Answer(r, "Finish which one? (1-" + std::to_string(fitting.size()) + ", or no) ");
  const std::string word = answer ? Lowered(*answer) : std::string();
  for (std::size_t i = 0; i < fitting.size(); ++i)
    if (word == std::to_string(i + 1)) return Finish(fitting[i]);
  return GoOn(r);
}

}  // namespace

ResumeChoice ChooseFromJournal(CliRun& r, const IdentificationOutcome& identified) {
  const std::vector<UnfinishedUpdate>& fitting = identified.unfinished;
  if (!r.options.recordId.empty()) return ChooseNamed(r, fitting);
  if (fitting.empty()) return {};
  if (fitting.size() == 1) return ChooseOne(r, fitting.front());
  return ChooseAmong(r, fitting);
}

void ShowUnfinished(CliRun& r, const IdentificationOutcome& identified) {
  if (identified.unfinished.empty()) return;
  const Print result = &TerminalOutput::resultLine;
  if (identified.unfinished.size() == 1) {
    ShowOne(r, identified.unfinished.front(), result);
  } else {
    ShowSeveral(r, identified.unfinished, result);
  }
  r.out.resultLine("Run update " + r.options.address + " to finish it.");
}
