#include "FakePresenter.h"

#include "core/SystemConstants.h"

#include <algorithm>

namespace {
std::string boxName(Presenter::Box box) {
  switch (box) {
    case Presenter::Box::Progress:
      return "Progress";
    case Presenter::Box::Error:
      return "Error";
    case Presenter::Box::ServerResponse:
      return "ServerResponse";
  }
  // Reached only by a value outside the cases above. Without a default label, compilers can warn
  // when a new enumerator is not handled.
  return "?";
}

std::string buttonName(WindowSurface::Button button) {
  switch (button) {
    case WindowSurface::Button::Link:
      return "Link";
    case WindowSurface::Button::LdFlash:
      return "LdFlash";
    case WindowSurface::Button::Reboot:
      return "Reboot";
    case WindowSurface::Button::Exit:
      return "Exit";
  }
  return "?";
}

// The size test must come first: with a tail longer than the text, the unsigned subtraction would
// wrap around. An empty tail matches any text.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

// Compares whole event texts, so "refresh Progress" is counted but "refresh" alone finds nothing.
int FakePresenter::count(const std::string& event) const {
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

// Returns the earliest match in the history. Only the ending is compared, not where a line begins,
// so part of a last line matches too. The fallback text makes a failed expectation show which line
// was missing.
std::string FakePresenter::textEndingWith(const std::string& lastLine) const {
  for (const std::string& text : progressHistory)
    if (EndsWith(text, lastLine)) return text;
  return "<never shown: " + lastLine + ">";
}

void FakePresenter::startProgress(const std::string& firstLine) {
  progress = firstLine;
  showProgress();
}

void FakePresenter::addProgressLine(const std::string& line) {
  progress += kLineBreak + line;
  showProgress();
}

void FakePresenter::showProgress() {
  progressHistory.push_back(progress);
  events.push_back("progress");
}

void FakePresenter::showErrorLine(const std::string& line) {
  error = line;
  errorShown = true;
  events.push_back("error shown");
}

void FakePresenter::hideErrorLine() {
  errorShown = false;
  events.push_back("error hidden");
}

void FakePresenter::startServerResponse(const std::string& firstLine) {
  serverResponse = firstLine;
  events.push_back("server response");
}

void FakePresenter::addServerResponseLine(const std::string& line) {
  serverResponse += kLineBreak + line;
  events.push_back("server response");
}

void FakePresenter::clearServerList() {
  serverList.clear();
  events.push_back("server list cleared");
}

void FakePresenter::addServerEntry(const std::string& address) {
  serverList.push_back(address);
  events.push_back("server entry " + address);
}

void FakePresenter::showSelectedServer(const std::string& address) {
  serverBox = address;
  events.push_back("server box " + address);
  // The window's change handler of the server box enables "Select and Create Link".
  if (hasWindow) setButtonEnabled(Button::Link, true);
}

void FakePresenter::setButtonEnabled(Button button, bool on) {
  enabled[button] = on;
  events.push_back("button " + buttonName(button) + (on ? " on" : " off"));
}

void FakePresenter::setLinkLostVisible(bool visible) {
  linkLostShown = visible;
  events.push_back(visible ? "link lost shown" : "link lost hidden");
}

void FakePresenter::refresh(Box box) {
  events.push_back("refresh " + boxName(box));
}

void FakePresenter::beep() {
  ++beeps;
  events.push_back("beep");
}

bool FakePresenter::decide(const Decision& decision) {
  messages.push_back({decision.text, decision.title, decision.kind});
  events.push_back("message " + decision.title);
  if (answers.empty()) {
    return decision.kind == DecisionKind::ConfirmUpdate ||
           decision.kind == DecisionKind::WrongAddress;
  }
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void FakePresenter::showHelp(const std::string& path) {
  helpShown.push_back(path);
  events.push_back("help " + path);
}

void FakePresenter::endProgram() {
  ended = true;
  events.push_back("end program");
}

int FakePresenter::choose(const Choice& choice) {
  events.push_back("list " + choice.title);
  choiceLists.push_back(choice.options);
  if (picks.empty()) return -1;
  const int pick = picks.front();
  picks.pop_front();
  return pick;
}
