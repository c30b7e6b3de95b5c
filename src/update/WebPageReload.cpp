/*
 * Loads the standard pages into the unit's flash with one library call and shows the operator how
 * it went.
 */
#include "update/WebPageReload.h"

#include "core/NumberText.h"
#include "core/SystemConstants.h"
#include "link/InterfaceLibrary.h"
#include "link/StatusCode.h"

namespace {
constexpr double kSettleSeconds = 1.0;
constexpr char kPageSeparator = ':';
}  // namespace

// Joins the names with ':' and ends them with a NUL that counts in the string's size: pages "a"
// and "b" give four characters, a, ':', b and the NUL.
std::string WebPageList() {
  std::string list;
  for (const char* page : kStandardWebPages) {
    if (!list.empty()) list += kPageSeparator;
    list += page;
  }
  list += '\0';
  return list;
}

StepOutcome ReloadWebPages(UpdateSession& u) {
  OperatorDisplay& display = u.display;
  display.setProgress("UUT Firmware sucessfully programmed - starting HTML file load.");
  display.refresh(Presenter::Box::Progress);
  u.clock.pause(kSettleSeconds);
  display.setProgress("Loading factory HTML pages into flash.");
  display.refresh(Presenter::Box::Progress);

  std::string pageList = WebPageList();
  const std::int16_t status = LowWord(u.lib.flash_webservice(pageList));
  if (status != 0) {
    const std::string errorLine = "Webservice flash save error" + NumberText(status) + " - Retry.";
    display.setProgress("");
    display.showError(errorLine);
    // A front end without a window returns null here and has no button to disable.
    if (WindowSurface* window = display.presenter().windowSurface())
      window->setButtonEnabled(WindowSurface::Button::Reboot, false);
    return StepOutcome::Failure(status, errorLine);
  }
  display.setProgress("Factory HTML pages sucessfully loaded into flash.");
  display.refresh(Presenter::Box::Progress);
  u.clock.pause(kSettleSeconds);
  // Reached only on success; a failed load returns earlier and leaves the stage as it was.
  u.state.stage = UpdateStage::Flashed;
  return StepOutcome::Success();
}
