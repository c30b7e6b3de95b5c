#pragma once

#include "core/Presenter.h"

// Shows nothing: for the command line's own reading of a unit, whose lines would only repeat
// what the run already showed. What it needs comes back in the procedures' outcomes. It agrees
// to nothing: the reading never changes the unit.
class SilentPresenter : public Presenter {
 public:
  void startProgress(const std::string&) override {}
  void addProgressLine(const std::string&) override {}
  void showErrorLine(const std::string&) override {}
  void hideErrorLine() override {}
  void startServerResponse(const std::string&) override {}
  void addServerResponseLine(const std::string&) override {}
  void clearServerList() override {}
  void addServerEntry(const std::string&) override {}
  void showSelectedServer(const std::string&) override {}
  void refresh(Box) override {}
  void beep() override {}
  bool decide(const Decision& decision) override {
    return decision.kind == DecisionKind::WrongAddress;  // a notice is only acknowledged
  }
  int choose(const Choice&) override { return -1; }
};
