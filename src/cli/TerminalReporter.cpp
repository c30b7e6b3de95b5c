#include "cli/TerminalReporter.h"

#include <QRegularExpression>

#include <iostream>
#include <string>

namespace {
QStringList LinesOf(const QString& text) {
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  return text.split(lineBreak);
}

// The text added to `before` to make `after`, when `after` is `before` with lines appended.
bool AppendedLines(const QString& before, const QString& after, QString& added) {
  if (before.isEmpty() || !after.startsWith(before)) return false;
  added = after.mid(before.size());
  if (added.startsWith(QLatin1String("\r\n"))) {
    added = added.mid(2);
  } else if (added.startsWith(QLatin1Char('\n'))) {
    added = added.mid(1);
  } else {
    return false;
  }
  return true;
}
}  // namespace

TerminalReporter::TerminalReporter(TerminalOutput& out, RunLog& log, MessageAnswers answers,
                                   std::function<double()> progress)
    : out_(out), log_(log), answers_(answers), fraction_(std::move(progress)) {}

void TerminalReporter::showBar() {
  if (fraction_) out_.bar(fraction_(), log_.elapsedMs());
}

void TerminalReporter::setProgressText(const QString& text) {
  if (text == progress_) return;
  QString added;
  if (AppendedLines(progress_, text, added)) {
    printLines(added);
  } else {
    log_.beginStep();
    printLines(text);
  }
  progress_ = text;
  showBar();
}

void TerminalReporter::printLines(const QString& text) {
  for (const QString& line : LinesOf(text)) {
    // An empty line tells nothing on a terminal; the window only shows the gap.
    if (line.isEmpty()) continue;
    log_.addLine(line);
    out_.progressLine(log_.currentStep(), log_.elapsedMs(), line);
  }
}

void TerminalReporter::setErrorText(const QString& text) {
  error_ = text;
  printErrorOnce();
}

void TerminalReporter::setErrorVisible(bool visible) {
  errorVisible_ = visible;
  if (!visible) {
    errorPrinted_.clear();
    return;
  }
  printErrorOnce();
}

// The error box shows one line at a time; each line shown is printed once.
void TerminalReporter::printErrorOnce() {
  if (!errorVisible_ || error_.isEmpty() || error_ == errorPrinted_) return;
  errorPrinted_ = error_;
  log_.addError(error_);
  out_.errorLine(error_);
  showBar();
}

void TerminalReporter::setButtonEnabled(Button button, bool enabled) {
  if (button == Button::LdFlash) updateEnabled_ = enabled;
}

Reporter::Answer TerminalReporter::showMessage(const QString& text, const QString& title,
                                               MessageButtons buttons) {
  const QString box = title + QStringLiteral(": ") + text;
  switch (buttons) {
    case MessageButtons::Ok:
      // A box with only OK tells of a problem: it goes where errors go.
      log_.addError(box);
      out_.errorLine(box);
      return Answer::Ok;
    case MessageButtons::OkCancel:
      out_.plainLine(box);
      if (answers_.confirmed ||
          (answers_.terminal && ask(QStringLiteral("Go on? (yes/no) "), buttons) == Answer::Ok)) {
        confirmed_ = true;
        return Answer::Ok;
      }
      declined_ = true;
      return Answer::Cancel;
    case MessageButtons::YesNo:
      out_.plainLine(box);
      if (answers_.webPages) return *answers_.webPages ? Answer::Yes : Answer::No;
      return answers_.terminal ? ask(QStringLiteral("(yes/no) "), buttons) : Answer::No;
  }
  return Answer::Cancel;
}

// Only "yes" (or "y") agrees; anything else, or the end of the input, refuses.
Reporter::Answer TerminalReporter::ask(const QString& question, MessageButtons buttons) {
  out_.plainPrompt(question);
  std::string answer;
  const bool read = static_cast<bool>(std::getline(std::cin, answer));
  const QString word = QString::fromLocal8Bit(answer.c_str()).trimmed().toLower();
  const bool agreed = read && (word == QLatin1String("yes") || word == QLatin1String("y"));
  if (buttons == MessageButtons::YesNo) return agreed ? Answer::Yes : Answer::No;
  return agreed ? Answer::Ok : Answer::Cancel;
}
