#include "update/UnitRecovery.h"

#include "core/Reporting.h"
#include "core/SystemConstants.h"
#include "link/LinkEstablishment.h"
#include "link/Pause.h"
#include "link/ServerDiscovery.h"

namespace {
constexpr double kAfterSearchSeconds = 2.0;
constexpr double kAfterFailedRelinkSeconds = 0.5;
}  // namespace

bool RediscoverUnit(ProcedureContext& u, int attempts) {
  int attempt = 1;
  for (; attempt <= attempts; ++attempt) {
    FindSrvrs(u);
    if (!u.ui.serverBoxText().isEmpty() && u.rec.Er == 0) break;
  }
  Pause(u, kAfterSearchSeconds);

  const bool found = attempt <= attempts;
  if (found) {
    AddProgress(u.ui, u.rec, QStringLiteral("Server found - relinking"));
  } else {
    AddProgress(u.ui, u.rec, QStringLiteral("Unable to Find the UUT") + NumberText(attempt));
    u.ui.setServerBoxText(QString::fromLatin1(kFactoryDefaultAddress));
    AddProgress(u.ui, u.rec, QStringLiteral("Trying default address"));
  }
  u.ui.refresh(Reporter::Box::Progress);
  return found;
}

int RelinkUnit(ProcedureContext& u, int attempts) {
  int attempt = 1;
  for (; attempt <= attempts; ++attempt) {
    Relink(u);
    if (u.rec.budlink != 0) return attempt;
    Pause(u, kAfterFailedRelinkSeconds);
  }
  AddProgress(u.ui, u.rec, QStringLiteral("Unable to relink with the UUT") + NumberText(attempt));
  return 0;
}
