#include "update/FirmwareChoice.h"

#include "core/SystemConstants.h"
#include "update/IdentificationText.h"

#include <string>

// Dates compare as yymmdd numbers: against a carried 180831, 180315 needs the update and 180901 is
// newer. A unit date with no leading digits has the value 0 and so counts as older.
FirmwareVerdict FirmwareVerdictFor(double unitDate) {
  const double carried = NumericValue(kCarriedFirmwareDate);
  if (carried > unitDate) return FirmwareVerdict::NeedsUpdate;
  if (carried == unitDate) return FirmwareVerdict::Current;
  return FirmwareVerdict::Newer;
}

bool ConfirmFirmwareChoice(UpdateSession& u) {
  const UnitFacts& unit = u.state.before;
  const std::string carried = kCarriedFirmwareDate;
  std::string text;
  std::string title;
  DecisionKind kind{};
  switch (unit.verdict) {
    case FirmwareVerdict::NeedsUpdate:
      return true;
    case FirmwareVerdict::Current:
      kind = DecisionKind::ProgramSameFirmware;
      title = "Same Firmware";
      text = "The unit's firmware, dated " + unit.firmwareDate +
             ", is the same as this program's, "
             "dated " +
             carried + ".  Program the same firmware again?";
      break;
    case FirmwareVerdict::Newer:
      kind = DecisionKind::ProgramOlderFirmware;
      title = "Older Firmware";
      text = "The unit's firmware, dated " + unit.firmwareDate +
             ", is newer than this program's, "
             "dated " +
             carried +
             ".  Programming it puts older firmware on the unit.  Program "
             "the older firmware?";
      break;
  }
  return u.display.presenter().decide({kind, title, text});
}
