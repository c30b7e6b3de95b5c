/*
 * Settles what becomes of the unfinished updates the journal holds for the unit just identified.
 * ChooseFromJournal narrows them to those that fit the unit, then takes the one named by --record,
 * asks about a single one, or lets the operator pick among several. Its result tells the caller to
 * finish a record, to stop with an error line, or, when empty, that no record is to be finished.
 * ShowUnfinished only prints what identify found and the command that would finish it. A null
 * r.prompt means there is no terminal, and each path that would ask tests for it.
 */
#include "cli/CliResume.h"

#include "cli/DecisionAnswers.h"
#include "update/UnitRecords.h"
#include "update/UpdateFinishing.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// Drops white space anywhere in the text, not just at its ends: " 2 " becomes "2" and "N o"
// becomes "no". The casts to unsigned char are needed because the cctype functions are undefined
// for negative values, which a plain char may hold.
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
                 const std::string& heading = "Several unfinished updates may belong to this unit:",
                 Print print = &TerminalOutput::noteLine) {
  (r.out.*print)(heading);
  // The numbers start at 1 and follow the vector's order. ChooseAmong matches the typed number
  // against the same vector, so both must keep that order.
  for (std::size_t i = 0; i < records.size(); ++i) {
    (r.out.*print)(std::to_string(i + 1) + ". " + UnfinishedUpdateSummary(records[i]) +
                   "  record " + records[i].id);
  }
}

ResumeChoice Finish(const UnfinishedUpdate& record) {
  return {ResumeChoice::Kind::Finish, record, {}};
}

// The operator declined: the lock the record found still governs what Exit closes again.
ResumeChoice GoOn(CliRun& r) {
  r.out.noteLine("The update is not finished; the journal keeps it for a later run.");
  RecordsDeclined(r.u);
  // The same empty choice that ChooseFromJournal returns when no record fits.
  return {};
}

ResumeChoice Refused(std::string errorLine) {
  return {ResumeChoice::Kind::Refused, {}, std::move(errorLine)};
}

// A fragment that two messages build into a longer sentence, so it begins in lower case and has no
// full stop.
const char kLabelNeeded[] =
    "the unit's serial number field is blank: give the serial number printed on its label with "
    "--label-serial NUMBER (--yes alone never gives a blank unit the values of a record)";

ResumeChoice ChooseNamed(CliRun& r, const std::vector<UnfinishedUpdate>& fitting,
                         bool labelNeeded) {
  // Only records that fit this unit are searched, so the identifier of another unit's record is
  // refused like an unknown one.
  const auto named = std::find_if(fitting.begin(), fitting.end(), [&](const UnfinishedUpdate& u) {
    return u.id == r.options.recordId;
  });
  // A record's values only ever go to its own unit.
  if (named == fitting.end()) {
    return Refused("No unfinished update with the record " + r.options.recordId +
                   " fits the unit at " + r.options.address +
                   (labelNeeded && r.u.state.labelSerial.empty() ? std::string(": ") + kLabelNeeded
                                                                 : std::string()) +
                   "; nothing was changed.");
  }
  // Nothing is asked: naming the record is already the decision, for another bench's record too.
  ShowOne(r, *named);
  return Finish(*named);
}

// Another bench's record is a request: only an answer typed on the terminal, or --record,
// finishes it, never --yes.
ResumeChoice ChooseOne(CliRun& r, const UnfinishedUpdate& record) {
  ShowOne(r, record);
  if (record.otherBench) {
    if (r.prompt == nullptr) {
      r.out.noteLine("That update was started on bench " + record.bench +
                     ": finish it with "
                     "--record " +
                     record.id +
                     " (--yes alone never finishes another bench's "
                     "update).");
      return {};
    }
    // Asks directly instead of through Decide, which would let --yes answer.
    if (AgreesOnTerminal(r.out, *r.prompt, "Finish this update now? (yes/no) "))
      return Finish(record);
    return GoOn(r);
  }
  // Here --yes is enough. Without it and without a terminal Decide gives no, and the record stays
  // unfinished.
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
  // A missing answer becomes an empty word, which equals no number and so declines. With three
  // records " 2 " gives "2" and finishes fitting[1]; "no", "4" and "02" match nothing and decline.
  const std::string word = answer ? Lowered(*answer) : std::string();
  for (std::size_t i = 0; i < fitting.size(); ++i)
    if (word == std::to_string(i + 1)) return Finish(fitting[i]);
  return GoOn(r);
}

}  // namespace

ResumeChoice ChooseFromJournal(CliRun& r, const IdentificationOutcome& identified) {
  for (const std::string& line : identified.unusableRecords) r.out.errorLine(line);
  const std::vector<UnfinishedUpdate> fitting = RecordsOfThisUnit(r.u, identified);
  // A named record is settled before the other cases, so --record never leads to a question.
  if (!r.options.recordId.empty()) return ChooseNamed(r, fitting, identified.labelNeeded);
  // A blank unit that gave no label (or one no record holds) gets nobody's values.
  if (identified.labelNeeded && r.u.state.labelSerial.empty()) {
    ShowSeveral(r, identified.unfinished, "Unfinished updates of other units may be this one's:");
    // No question could replace the label here, so with a terminal the records are only shown and
    // left open. Without one the run is refused. This has to stay ahead of the counts below: a
    // single record would otherwise reach ChooseOne, where --yes alone can finish it.
    if (r.prompt != nullptr) return GoOn(r);
    return Refused("Unfinished updates may belong to the unit at " + r.options.address + ", but " +
                   kLabelNeeded + "; nothing was changed.");
  }
  // The label was given, or the branch above would have returned. After this note the empty list
  // ends the choice just below.
  if (identified.labelNeeded && fitting.empty()) {
    r.out.noteLine("No unfinished update holds the serial number " + r.u.state.labelSerial +
                   " of the unit's label.");
  }
  if (fitting.empty()) return {};
  if (fitting.size() == 1) return ChooseOne(r, fitting.front());
  return ChooseAmong(r, fitting);
}

void ShowUnfinished(CliRun& r, const IdentificationOutcome& identified) {
  for (const std::string& line : identified.unusableRecords) r.out.errorLine(line);
  if (identified.unfinished.empty()) return;
  const Print result = &TerminalOutput::resultLine;
  // The full description is kept for one record of a unit that is surely its owner; a blank unit
  // gets the numbered list even for a single record.
  if (identified.unfinished.size() == 1 && !identified.labelNeeded) {
    ShowOne(r, identified.unfinished.front(), result);
  } else {
    ShowSeveral(r, identified.unfinished,
                identified.labelNeeded ? "Unfinished updates of other units may be this one's "
                                         "(its serial number field is blank):"
                                       : "Several unfinished updates may belong to this unit:",
                result);
  }
  // Another bench's record is finished only when named.
  const bool named = identified.unfinished.size() == 1 && identified.unfinished.front().otherBench;
  // For a blank unit with one record from another bench the line reads "Run update ADDRESS
  // --label-serial NUMBER --record ID to finish it."
  r.out.resultLine(
      "Run update " + r.options.address + (identified.labelNeeded ? " --label-serial NUMBER" : "") +
      (named ? " --record " + identified.unfinished.front().id : "") + " to finish it.");
}
