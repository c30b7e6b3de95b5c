#include "cli/TerminalPresenter.h"

#include <algorithm>
#include <cctype>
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

// The text added to `before` to make `after`, when `after` is `before` with lines appended.
bool AppendedLines(const std::string& before, const std::string& after, std::string& added) {
  if (before.empty() || after.compare(0, before.size(), before) != 0) return false;
  added = after.substr(before.size());
  for (const char* lineBreak : {"\r\n", "\n"}) {
    if (added.rfind(lineBreak, 0) == 0) {
      added.erase(0, std::char_traits<char>::length(lineBreak));
      return true;
    }
  }
  return false;
}

std::string Trimmed(std::string word) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  word.erase(word.begin(), std::find_if_not(word.begin(), word.end(), space));
  word.erase(std::find_if_not(word.rbegin(), word.rend(), space).base(), word.end());
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}
}  // namespace

TerminalPresenter::TerminalPresenter(TerminalOutput& out, RunLog& log, QuestionAnswers answers,
                                     TerminalPrompt& prompt, Interruption& interruption)
    : out_(out), log_(log), answers_(answers), prompt_(prompt), interruption_(interruption) {}

// The window's Progress Window lines go into the run's record; the terminal shows the
// command line's own progress lines (TerminalSteps), which do not speak of the window.
void TerminalPresenter::showProgress(const std::string& text) {
  if (text == progress_) return;
  std::string added;
  recordLines(AppendedLines(progress_, text, added) ? added : text);
  progress_ = text;
}

void TerminalPresenter::recordLines(const std::string& text) {
  for (const std::string& line : LinesOf(text)) {
    // An empty line tells nothing; the window only shows the gap.
    if (!line.empty()) log_.addLine(line);
  }
}

void TerminalPresenter::showErrorLine(const std::string& line) {
  error_ = line;
  printErrorOnce();
}

void TerminalPresenter::setErrorVisible(bool visible) {
  errorVisible_ = visible;
  if (!visible) {
    errorRecorded_.clear();
    return;
  }
  printErrorOnce();
}

// The error box shows one line at a time; the record takes each line each time it is shown.
// The terminal prints a line once, and again only after another: the window shows a line again
// where later commands had hidden it, which on a terminal would only repeat it.
void TerminalPresenter::printErrorOnce() {
  if (!errorVisible_ || error_.empty() || error_ == errorRecorded_) return;
  errorRecorded_ = error_;
  log_.addError(error_);
  if (error_ == errorPrinted_) return;
  errorPrinted_ = error_;
  out_.errorLine(error_);
}

Presenter::Answer TerminalPresenter::ask(const std::string& text, const std::string& title,
                                         Question buttons) {
  const std::string box = title + ": " + text;
  switch (buttons) {
    case Question::Ok:
      // A box with only OK tells of a problem: it goes where errors go.
      log_.addError(box);
      out_.errorLine(box);
      return Answer::Ok;
    case Question::OkCancel:
      // A question answered on the command line needs no words on the terminal.
      if (!answers_.confirmed) out_.noteLine(box);
      return confirmUpdate() ? Answer::Ok : Answer::Cancel;
    case Question::YesNo:
      if (answers_.webPages) return *answers_.webPages ? Answer::Yes : Answer::No;
      out_.noteLine(box);
      return answers_.terminal && agreesOnTerminal("(yes/no) ") ? Answer::Yes : Answer::No;
    case Question::YesNoDefaultNo:
      // Same or older firmware goes on the unit only when the command line asked for it.
      out_.noteLine(box +
                    (answers_.sameOrOlderFirmware ? " Yes, as the command line asks." : " No."));
      return answers_.sameOrOlderFirmware ? Answer::Yes : Answer::No;
  }
  return Answer::Cancel;
}

bool TerminalPresenter::confirmUpdate() {
  const bool given =
      answers_.confirmed || (answers_.terminal && agreesOnTerminal("Go on? (yes/no) "));
  return given && interruption_.confirm();
}

// Only "yes" (or "y") agrees; anything else, the end of the input or Ctrl+C refuses.
bool TerminalPresenter::agreesOnTerminal(const std::string& question) {
  out_.prompt(question);
  const std::optional<std::string> line = prompt_.readLine();
  if (!line) {
    out_.noteLine("");  // the answer's line was never ended
    return false;
  }
  const std::string word = Trimmed(*line);
  return word == "yes" || word == "y";
}
