#pragma once

#include "app/WindowEvents.h"

#include <functional>
#include <string>
#include <vector>

// Records the name of every handler the window routes to; an optional action runs inside.
class RecordingEvents : public WindowEvents {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> linkAddresses;  // the server box's text handed to each link
  std::function<void(const std::string&)> during;

  void onFindServer() override { record("FindServer"); }
  void onLink(const std::string& serverBoxText) override {
    linkAddresses.push_back(serverBoxText);
    record("Link");
  }
  void onLdFlash() override { record("LdFlash"); }
  void onReboot() override { record("Reboot"); }
  void onHelp() override { record("Help"); }
  void onExit() override { record("Exit"); }
  void onDoubleClick() override { record("DoubleClick"); }
  void onTimerTick() override { record("TimerTick"); }

 private:
  void record(const std::string& name) {
    calls.push_back(name);
    if (during) during(name);
  }
};
