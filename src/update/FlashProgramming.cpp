#include "update/FlashProgramming.h"

#include "core/Reporting.h"
#include "core/SystemConstants.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryText.h"
#include "link/Pause.h"
#include "link/StatusCode.h"

#include <array>

namespace {
constexpr double kSettleSeconds = 1.0;

struct FlashImage {
  QString progressLine;
  std::int32_t area;
  QString fileName;
  QString errorMessage;  // the status code follows it
  QString errorTail;     // after the status code
};

// Always written in this order; the first failure stops the rest.
std::array<FlashImage, 3> FlashImages() {
  return {{
      {QStringLiteral("Programming Boot Sector"), -1, QStringLiteral("M6170ABoot.bin"),
       QStringLiteral("Boot Block Program Error"), QStringLiteral(" File missing or not found")},
      {QStringLiteral("Programming Factory Code Sector with revision ") +
           QLatin1String(kCarriedRevision),
       100, QStringLiteral("M6210Relr7.bin"), QStringLiteral("Program space 0 Program Error"),
       QStringLiteral(".  M6210Relr7.bin file missing or not found")},
      {QStringLiteral("Clearing User Program Sector."), 101, QStringLiteral("M6211Blank.bin"),
       QStringLiteral("Program space 1 Program Error"), QString()},
  }};
}
}  // namespace

QStringList FlashImageFileNames() {
  QStringList names;
  for (const FlashImage& image : FlashImages()) names << image.fileName;
  return names;
}

void PrgmFlash(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  for (const FlashImage& image : FlashImages()) {
    SetProgress(u.ui, image.progressLine);
    u.ui.refresh(Reporter::Box::Progress);
    rec.Er = LowWord(u.lib.flash_file(image.area, ToLibraryText(image.fileName)));
    if (rec.Er != 0) {
      ShowError(u.ui, image.errorMessage + NumberText(rec.Er) + image.errorTail);
      return;
    }
  }
  AddProgress(u.ui, rec, QStringLiteral("UUT firmware sucessfully updated."));
  u.ui.refresh(Reporter::Box::Progress);
  Pause(u, kSettleSeconds);
  rec.UpdateState = 2;
}
