#include "cli/TerminalPresenter.h"

#include "cli/DecisionAnswers.h"

#include <vector>

namespace {
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}
}  // namespace

TerminalPresenter::TerminalPresenter(TerminalOutput& out, RunLog& log, const CliOptions& options,
                                     TerminalPrompt* prompt, Interruption& interruption)
    : out_(out), log_(log), options_(options), prompt_(prompt), interruption_(interruption) {}

// The window's Progress Window lines go into the run's record; the terminal shows the
// command line's own progress lines (TerminalSteps), which do not speak of the window. A text
// started again as the window already shows it changes nothing there, and nothing here.
void TerminalPresenter::startProgress(const std::string& firstLine) {
  if (soleProgressLine_ == firstLine) return;
  soleProgressLine_ = firstLine;
  recordLines(firstLine);
}

void TerminalPresenter::addProgressLine(const std::string& line) {
  soleProgressLine_.reset();
  recordLines(line);
}

// A line that a procedure broke itself is recorded as the lines it shows.
void TerminalPresenter::recordLines(const std::string& text) {
  for (const std::string& line : LinesOf(text)) {
    // An empty line tells nothing; the window only shows the gap.
    if (!line.empty()) log_.addLine(line);
  }
}

// The error box shows one line at a time; the record takes each line each time it is shown.
// The terminal prints a line once, and again only after another: the window shows a line again
// where later commands had hidden it, which on a terminal would only repeat it.
void TerminalPresenter::showErrorLine(const std::string& line) {
  if (line.empty() || line == errorRecorded_) return;
  errorRecorded_ = line;
  log_.addError(line);
  if (line == errorPrinted_) return;
  errorPrinted_ = line;
  out_.errorLine(line);
}

bool TerminalPresenter::decide(const Decision& decision) {
  const std::string box = decision.title + ": " + decision.text;
  switch (decision.kind) {
    case DecisionKind::WrongAddress:
      // A notice tells of a problem: it goes where errors go.
      log_.addError(box);
      out_.errorLine(box);
      return true;
    case DecisionKind::ProgramSameFirmware:
    case DecisionKind::ProgramOlderFirmware: {
      const bool allowed = Decide(options_, decision.kind, out_, nullptr);
      out_.noteLine(box + (allowed ? " Yes, as the command line asks." : " No."));
      return allowed;
    }
    case DecisionKind::ConfirmUpdate:
      return askUnlessGiven(decision.kind, box) && interruption_.confirm();
    case DecisionKind::ReloadWebPages:
    case DecisionKind::FinishUnfinishedUpdate:
      break;
  }
  return askUnlessGiven(decision.kind, box);
}

// A decision answered on the command line needs no words on the terminal.
bool TerminalPresenter::askUnlessGiven(DecisionKind kind, const std::string& box) {
  if (!AnswerFor(options_, kind).given) out_.noteLine(box);
  return Decide(options_, kind, out_, prompt_);
}

std::optional<std::string> TerminalPresenter::ask(const Question& question) {
  const bool serial = question.kind == QuestionKind::LabelSerialNumber;
  const std::string& given = serial ? options_.labelSerial : options_.labelMac;
  if (!given.empty()) return given;
  if (prompt_ == nullptr) return std::nullopt;
  out_.noteLine(question.title + ": " + question.text);
  const std::optional<std::string> typed =
      AskOnTerminal(out_, *prompt_,
                    serial ? "Serial number on the label (empty: none): "
                           : "MAC address on the label (empty: none): ");
  if (!typed || typed->find_first_not_of(" \t") == std::string::npos) return std::nullopt;
  return typed;
}
