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
  FindServerClick(u_);
}

void ProcedureEvents::onLink() {
  LinkClick(u_);
}

void ProcedureEvents::onLdFlash() {
  LdFlashClick(u_);
}

void ProcedureEvents::onReboot() {
  RebootClick(u_);
}

void ProcedureEvents::onHelp() {
  HelpClick(u_);
}

void ProcedureEvents::onExit() {
  ExitClick(u_);
}

void ProcedureEvents::onDoubleClick() {
  DoubleClickHelp(u_, helpFolder_);
}

void ProcedureEvents::onTimerTick() {
  KeepAliveTick(u_);
}
