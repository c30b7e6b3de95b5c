/*
 * Passes each window event on to the procedure that serves it, every one working on the same
 * update session. The two help procedures also get the help folder kept here. Linking alone has a
 * second stage: what identification found decides whether an unfinished update is offered, and the
 * update runs on only if one was chosen.
 */
#include "app/ProcedureEvents.h"

#include "app/HelpCommands.h"
#include "link/KeepAlive.h"
#include "link/ServerDiscovery.h"
#include "update/SaveAndReboot.h"
#include "update/UnitIdentification.h"
#include "update/UnitRelease.h"
#include "update/UpdateFinishing.h"
#include "update/UpdateSequence.h"

#include <utility>

ProcedureEvents::ProcedureEvents(UpdateSession& updater, QString helpFolder)
    : u_(updater), helpFolder_(std::move(helpFolder)) {}

void ProcedureEvents::onFindServer() {
  FindServers(u_);
}

void ProcedureEvents::onLink(const std::string& serverBoxText) {
  // Identification has to come first: its outcome feeds both the choice and the finishing.
  const IdentificationOutcome identified = LinkAndIdentify(u_, serverBoxText);
  // A cut update of this unit is offered for finishing; declined, it stays in the journal.
  if (const std::optional<UnfinishedUpdate> chosen =
          ChooseUpdateToFinish(u_, identified)) {
    FinishUpdate(u_, identified, *chosen);
  }
}

void ProcedureEvents::onLdFlash() {
  UpdateUnit(u_);
}

void ProcedureEvents::onReboot() {
  SaveAndReboot(u_);
}

void ProcedureEvents::onHelp() {
  HelpClick(u_, helpFolder_);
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
