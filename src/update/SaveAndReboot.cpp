#include "update/SaveAndReboot.h"

#include "core/Reporting.h"
#include "link/InterfaceLibrary.h"
#include "link/StatusCode.h"

void RebootClick(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  HideError(u.ui);

  rec.Er = LowWord(u.lib.commit_config());
  if (rec.Er != 0) {
    ShowError(u.ui, QStringLiteral("Device failed to save changes, Error") + NumberText(rec.Er));
    return;
  }
  SetProgress(u.ui, QStringLiteral("Changes saved"));
  u.ui.refresh(Reporter::Box::Progress);

  rec.Er = LowWord(u.lib.reboot());
  if (rec.Er != 0) {
    ShowError(u.ui, QStringLiteral("Device failed to reboot, Error") + NumberText(rec.Er));
    return;
  }
  SetProgress(u.ui, QStringLiteral("Changes saved"));
  AddProgress(u.ui, rec,
              QStringLiteral("Rebooting the unit now. Wait for the RDY LED to come back on"));
  AddProgress(u.ui, rec,
              QStringLiteral("Find and relink to the unit to complete the update process"));
  AddProgress(u.ui, rec, QStringLiteral("DO NOT EXIT THIS PROGRAM UNTIL TOLD TO DO SO"));
  u.ui.refresh(Reporter::Box::Progress);

  // The rebooting unit drops its links anyway; the library lets go of all of them here, so the
  // old command link is forgotten rather than destroyed.
  u.lib.disconnectEth488();
  u.ui.setButtonEnabled(Reporter::Button::Link, false);
  u.ui.setButtonEnabled(Reporter::Button::LdFlash, false);
  u.ui.setButtonEnabled(Reporter::Button::Reboot, false);
  u.ui.setButtonEnabled(Reporter::Button::Exit, true);
  u.ui.setServerBoxText(QString());
  rec.budlink = 0;
}
