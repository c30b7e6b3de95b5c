#include "app/ProcedureEvents.h"

#include "app/HelpCommands.h"
#include "link/KeepAlive.h"
#include "link/ServerDiscovery.h"
#include "update/SaveAndReboot.h"
#include "update/UnitIdentification.h"
#include "update/UnitRelease.h"
#include "update/UpdateSequence.h"

#include <utility>

ProcedureEvents::ProcedureEvents(ProcedureContext& updater, QString helpFolder)
    : u_(updater), helpFolder_(std::move(helpFolder)) {}

void ProcedureEvents::onFindServer() {
  FindServers(u_);
}

void ProcedureEvents::onLink(const std::string& serverBoxText) {
  LinkAndIdentify(u_, serverBoxText);
}

void ProcedureEvents::onLdFlash() {
  UpdateUnit(u_);
}

void ProcedureEvents::onReboot() {
  SaveAndReboot(u_);
}

void ProcedureEvents::onHelp() {
  HelpClick(u_);
}

void ProcedureEvents::onExit() {
  ExitProgram(u_);
}

void ProcedureEvents::onDoubleClick() {
  DoubleClickHelp(u_, helpFolder_);
}

void ProcedureEvents::onTimerTick() {
  KeepAliveTick(u_);
}
