#pragma once

#include "app/WindowEvents.h"
#include "core/UpdateSession.h"

#include <QString>

// The window's events as the procedures handle them. The window needs none of the outcomes
// the procedures return: what it shows, they have already presented.
class ProcedureEvents : public WindowEvents {
 public:
  ProcedureEvents(UpdateSession& updater, QString helpFolder);

  void onFindServer() override;
  void onLink(const std::string& serverBoxText) override;
  void onLdFlash() override;
  void onReboot() override;
  void onHelp() override;
  void onExit() override;
  void onDoubleClick() override;
  void onTimerTick() override;

 private:
  UpdateSession& u_;
  QString helpFolder_;
};
