#pragma once

#include "core/Presenter.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A recording stand-in for the window, its window-only controls included. It starts as the
// window does after its load step: only "Exit" enabled among the procedure buttons, error box
// hidden, all boxes empty. The members hold what the window would show now; `events` every
// action in order.
class FakePresenter : public Presenter, public WindowSurface {
 public:
  struct Message {
    std::string text;
    std::string title;
    DecisionKind kind;
  };

  std::string progress;
  std::string error;
  bool errorShown = false;
  std::string serverResponse;
  std::string serverBox;
  std::vector<std::string> serverList;
  bool linkLostShown = false;
  std::map<Button, bool> enabled{{Button::Link, false},
                                 {Button::LdFlash, false},
                                 {Button::Reboot, false},
                                 {Button::Exit, true}};
  int beeps = 0;
  std::vector<Message> messages;
  // Answers to the next decisions, in order: true goes on (OK, Yes), false does not. When none
  // is queued the update's confirmation is given, a notice acknowledged and any other question
  // answered no, as the window's OK would answer them.
  std::deque<bool> answers;
  // Lists shown to choose from, and the indexes picked (-1, none, when none queued).
  std::vector<std::vector<std::string>> choiceLists;
  std::deque<int> picks;
  // Questions asked to type an answer, and the answers typed (none: cancelled, also when none
  // is queued).
  std::vector<Question> questions;
  std::deque<std::optional<std::string>> typed;
  std::vector<std::string> helpShown;
  bool ended = false;
  // False: stands in for a front end without the window's own controls (the command line).
  bool hasWindow = true;
  // Every Progress Window text shown, in order, so that lines a later step replaced still show.
  std::vector<std::string> progressHistory;
  // Every observable action in order: "beep", "refresh Progress", "error shown", "message
  // <title>", "button Link on", "server box <text>", ...
  std::vector<std::string> events;

  bool isEnabled(Button button) const { return enabled.at(button); }
  int count(const std::string& event) const;
  // The Progress Window's text at the moment `lastLine` was its last line.
  std::string textEndingWith(const std::string& lastLine) const;

  void startProgress(const std::string& firstLine) override;
  void addProgressLine(const std::string& line) override;
  void showErrorLine(const std::string& line) override;
  void hideErrorLine() override;
  void startServerResponse(const std::string& firstLine) override;
  void addServerResponseLine(const std::string& line) override;
  void clearServerList() override;
  void addServerEntry(const std::string& address) override;
  void showSelectedServer(const std::string& address) override;
  void refresh(Box box) override;
  void beep() override;
  bool decide(const Decision& decision) override;
  int choose(const Choice& choice) override;
  std::optional<std::string> ask(const Question& question) override {
    questions.push_back(question);
    events.push_back("question " + question.title);
    if (typed.empty()) return std::nullopt;
    std::optional<std::string> answer = typed.front();
    typed.pop_front();
    return answer;
  }
  WindowSurface* windowSurface() override { return hasWindow ? this : nullptr; }

  void setButtonEnabled(Button button, bool on) override;
  void setLinkLostVisible(bool visible) override;
  void showHelp(const std::string& path) override;
  void endProgram() override;

 private:
  void showProgress();
};
