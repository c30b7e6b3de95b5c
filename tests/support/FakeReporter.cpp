/*
 * Keeps the window's state in Qt strings and lists that the header's getters read back, so code
 * under test sees the texts it set earlier. Each overridden action defined here also appends a
 * std::string to `events`, converting Qt text where the event includes it. Message boxes are
 * answered from a queue filled by the test before the run.
 */
#include "FakeReporter.h"

#include <algorithm>

namespace {
std::string boxName(Reporter::Box box) {
  switch (box) {
    case Reporter::Box::Progress:
      return "Progress";
    case Reporter::Box::Error:
      return "Error";
    case Reporter::Box::ServerResponse:
      return "ServerResponse";
  }
  // Only a value that matches no case gets here; it yields a visible mark in the event text
  // instead of running off the function's end.
  return "?";
}

std::string buttonName(Reporter::Button button) {
  switch (button) {
    case Reporter::Button::Link:
      return "Link";
    case Reporter::Button::LdFlash:
      return "LdFlash";
    case Reporter::Button::Reboot:
      return "Reboot";
    case Reporter::Button::Exit:
      return "Exit";
  }
  return "?";
}
}  // namespace

// An event must match in full, including its suffix: "button Link on" and "button Link off" are
// counted separately.
int FakeReporter::count(const std::string& event) const {
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

// The event carries no text and the member is overwritten, so only the latest progress text can be
// checked.
void FakeReporter::setProgressText(const QString& text) {
  progress = text;
  events.push_back("progress");
}

void FakeReporter::setErrorText(const QString& text) {
  error = text;
  events.push_back("error text");
}

void FakeReporter::setErrorVisible(bool visible) {
  errorShown = visible;
  events.push_back(visible ? "error shown" : "error hidden");
}

void FakeReporter::setServerResponseText(const QString& text) {
  serverResponse = text;
  events.push_back("server response");
}

// The box's event comes before the "button Link on" event, and an empty text enables the button
// too.
void FakeReporter::setServerBoxText(const QString& text) {
  serverBox = text;
  events.push_back("server box " + text.toStdString());
  // The window's change handler of the server box enables "Select and Create Link".
  setButtonEnabled(Button::Link, true);
}

// Afterwards serverEntryCount gives 0 and serverEntry an empty string for any index, as
// QStringList::value returns a default when out of range.
void FakeReporter::clearServerList() {
  serverList.clear();
  events.push_back("server list cleared");
}

// Entries are appended without a check for duplicates, so the same one added twice counts as two.
void FakeReporter::addServerEntry(const QString& entry) {
  serverList.append(entry);
  events.push_back("server entry " + entry.toStdString());
}

void FakeReporter::setButtonEnabled(Button button, bool on) {
  enabled[button] = on;
  events.push_back("button " + buttonName(button) + (on ? " on" : " off"));
}

void FakeReporter::setLinkLostVisible(bool visible) {
  linkLostShown = visible;
  events.push_back(visible ? "link lost shown" : "link lost hidden");
}

void FakeReporter::refresh(Box box) {
  events.push_back("refresh " + boxName(box));
}

void FakeReporter::beep() {
  ++beeps;
  events.push_back("beep");
}

// Message and event are stored before an answer is chosen. Answers are used up in order, one per
// box, so one left over from an earlier box would answer the next.
Reporter::Answer FakeReporter::showMessage(const QString& text, const QString& title,
                                           MessageButtons buttons) {
  messages.push_back({text, title, buttons});
  events.push_back("message " + title.toStdString());
  if (answers.empty()) return Answer::Ok;
  const Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

void FakeReporter::showHelp(const QString& path) {
  helpShown.append(path);
  events.push_back("help " + path.toStdString());
}

// Only notes the request. Control returns to the caller, so statements after this call still run
// in a test.
void FakeReporter::endProgram() {
  ended = true;
  events.push_back("end program");
}
