#pragma once

#include "core/Presenter.h"

// Shows nothing: for the command line's own reading of a unit, whose lines would only repeat
// what the run already showed. What it needs comes back in the procedures' outcomes.
class SilentPresenter : public Presenter {
 public:
  void showProgress(const std::string&) override {}
  void showErrorLine(const std::string&) override {}
  void setErrorVisible(bool) override {}
  void showServerResponse(const std::string&) override {}
  void clearServerList() override {}
  void addServerEntry(const std::string&) override {}
  void showSelectedServer(const std::string&) override {}
  void setButtonEnabled(Button, bool) override {}
  void setLinkLostVisible(bool) override {}
  void refresh(Box) override {}
  void beep() override {}
  Answer ask(const std::string&, const std::string&, Question buttons) override {
    return buttons == Question::Ok || buttons == Question::OkCancel ? Answer::Cancel : Answer::No;
  }
  void showHelp(const std::string&) override {}
  void endProgram() override {}
};
