/*
 * Connects the window's event interface to the update procedures through one shared updater, held
 * by reference, so it must outlive this object.
 */
#pragma once

#include "app/WindowEvents.h"
#include "link/Updater.h"

#include <QString>

// The window's events as the procedures handle them.
class ProcedureEvents : public WindowEvents {
 public:
  ProcedureEvents(Updater& updater, QString helpFolder);

  void onFindServer() override;
  void onLink() override;
  void onLdFlash() override;
  void onReboot() override;
  void onHelp() override;
  void onExit() override;
  void onDoubleClick() override;
  void onTimerTick() override;

 private:
  Updater& u_;
  QString helpFolder_;
};
