#include "update/SaveAndReboot.h"

#include "core/NumberText.h"
#include "link/InterfaceLibrary.h"
#include "link/StatusCode.h"

namespace {
StepOutcome Refused(UpdateSession& u, const char* message, std::int16_t status) {
  const std::string errorLine = message + NumberText(status);
  u.display.showError(errorLine);
  return StepOutcome::Failure(status, errorLine);
}
}  // namespace

StepOutcome SaveChanges(UpdateSession& u) {
  u.display.hideError();
  const std::int16_t status = LowWord(u.lib.commit_config());
  if (status != 0) return Refused(u, "Device failed to save changes, Error", status);
  u.display.setProgress("Changes saved");
  u.display.refresh(Presenter::Box::Progress);
  return StepOutcome::Success();
}

StepOutcome StartReboot(UpdateSession& u) {
  const std::int16_t status = LowWord(u.lib.reboot());
  if (status != 0) return Refused(u, "Device failed to reboot, Error", status);
  OperatorDisplay& display = u.display;
  display.setProgress("Changes saved");
  display.addProgress("Rebooting the unit now. Wait for the RDY LED to come back on");
  display.addProgress("Find and relink to the unit to complete the update process");
  display.addProgress("DO NOT EXIT THIS PROGRAM UNTIL TOLD TO DO SO");
  display.refresh(Presenter::Box::Progress);

  // The rebooting unit drops its links anyway; the library lets go of all of them here, so the
  // old command link is forgotten rather than destroyed.
  u.lib.disconnectEth488();
  if (WindowSurface* window = display.presenter().windowSurface()) {
    window->setButtonEnabled(WindowSurface::Button::Link, false);
    window->setButtonEnabled(WindowSurface::Button::LdFlash, false);
    window->setButtonEnabled(WindowSurface::Button::Reboot, false);
    window->setButtonEnabled(WindowSurface::Button::Exit, true);
  }
  display.selectServer("");
  u.state.deviceLinkId = 0;
  return StepOutcome::Success();
}

StepOutcome SaveAndReboot(UpdateSession& u) {
  const StepOutcome saved = SaveChanges(u);
  if (!saved.succeeded) return saved;
  return StartReboot(u);
}
