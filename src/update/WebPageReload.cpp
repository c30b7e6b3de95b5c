#include "update/WebPageReload.h"

#include "core/Reporting.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryText.h"
#include "link/Pause.h"
#include "link/StatusCode.h"
#include "update/WebPageList.h"

namespace {
constexpr double kSettleSeconds = 1.0;
}  // namespace

void LdHTML(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  SetProgress(u.ui,
              QStringLiteral("UUT Firmware sucessfully programmed - starting HTML file load."));
  u.ui.refresh(Reporter::Box::Progress);
  Pause(u, kSettleSeconds);
  SetProgress(u.ui, QStringLiteral("Loading factory HTML pages into flash."));
  u.ui.refresh(Reporter::Box::Progress);

  std::string pageList = ToLibraryText(WebPageList(rec));
  rec.Er = LowWord(u.lib.flash_webservice(pageList));
  if (rec.Er != 0) {
    SetProgress(u.ui, QString());
    ShowError(u.ui, QStringLiteral("Webservice flash save error") + NumberText(rec.Er) +
                        QStringLiteral(" - Retry."));
    u.ui.setButtonEnabled(Reporter::Button::Reboot, false);
    return;
  }
  SetProgress(u.ui, QStringLiteral("Factory HTML pages sucessfully loaded into flash."));
  u.ui.refresh(Reporter::Box::Progress);
  Pause(u, kSettleSeconds);
  rec.UpdateState = 2;
}
