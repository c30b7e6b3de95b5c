#include "cli/CliCommands.h"

#include "cli/ExitCodes.h"
#include "cli/InterruptGuard.h"
#include "cli/UnitFactsReading.h"
#include "core/SystemConstants.h"
#include "link/ServerDiscovery.h"
#include "update/IdentificationText.h"
#include "update/UnitIdentification.h"
#include "update/UnitRelease.h"
#include "update/UpdateSequence.h"

#include <QRegularExpression>

#include <optional>

namespace {

// The last line of a verified update; a failed one never shows it.
const QLatin1String kUpdateVerifiedLine("You may now exit this program.");

const char kFirstInterrupt[] =
    "Interrupting the update may damage the unit: the update goes on. Press Ctrl+C again to "
    "end the program all the same.";

enum class Linked { Identified, NoLink, WrongAddress, NotIdentified };
enum class Firmware { Older, Same, Newer };

Linked LinkAndIdentify(CliRun& r) {
  r.ui.setServerBoxText(r.options.address);
  LinkClick(r.u);
  if (r.u.rec.budlink == 0)
    return r.options.address == QLatin1String(kFactoryDefaultAddress) ? Linked::NoLink
                                                                      : Linked::WrongAddress;
  return r.ui.updateEnabled() ? Linked::Identified : Linked::NotIdentified;
}

// The same comparison as the verdict identification reports, taken from the record.
Firmware FirmwareVerdict(const UpdateRecord& rec) {
  const double unit = ParseIdentification(rec.OldIDN).dateValue;
  const double carried = NumericValue(QLatin1String(kCarriedFirmwareDate));
  if (carried > unit) return Firmware::Older;
  return carried == unit ? Firmware::Same : Firmware::Newer;
}

QString VerdictText(Firmware firmware) {
  switch (firmware) {
    case Firmware::Older:
      return QStringLiteral("needs updating");
    case Firmware::Same:
      return QStringLiteral("current");
    case Firmware::Newer:
      return QStringLiteral("newer than this program's");
  }
  return QString();
}

void PrintFacts(CliRun& r, const UnitFacts& facts, Firmware firmware) {
  const QString none = QStringLiteral("(none)");
  r.out.plainLine(QStringLiteral("Identification: ") + facts.identification);
  r.out.plainLine(QStringLiteral("Serial number: ") + facts.serialNumber);
  r.out.plainLine(QStringLiteral("MAC address: ") + facts.macAddress);
  r.out.plainLine(QStringLiteral("User identification: ") +
                  (facts.userIdentification.isEmpty() ? none : facts.userIdentification));
  r.out.plainLine(QStringLiteral("Calibration lock: ") +
                  (facts.locked ? QStringLiteral("locked") : QStringLiteral("unlocked")));
  r.out.plainLine(QStringLiteral("Firmware: ") + VerdictText(firmware));
}

// What to say and return when no identified unit came of the link.
CliOutcome NotIdentified(CliRun& r, Linked linked) {
  ReleaseUnit(r.u);
  switch (linked) {
    case Linked::WrongAddress:
      return {kExitWrongUse, QStringLiteral("wrong address"), QStringLiteral("failed")};
    case Linked::NoLink:
      r.out.errorLine(QStringLiteral("No link to the unit at ") + r.options.address +
                      QStringLiteral("."));
      return {kExitNoUnit, QStringLiteral("no link"), QStringLiteral("failed")};
    default:
      r.out.errorLine(QStringLiteral("The unit at ") + r.options.address +
                      QStringLiteral(" was not identified as a 6210; it was not changed."));
      return {kExitFailed, QStringLiteral("not identified"), QStringLiteral("failed")};
  }
}

QString LastLine(const QString& text) {
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  return text.split(lineBreak).constLast();
}

// What the unit may need when the update stopped at `stage`.
QString UnitNeeds(UpdateMilestones::Stage stage, const QString& address) {
  switch (stage) {
    case UpdateMilestones::Stage::BeforeImages:
      return QStringLiteral(
                 "Nothing was written to the unit: it runs its old firmware. Run "
                 "\"identify ") +
             address + QStringLiteral("\" once to close a calibration lock opened for the update.");
    case UpdateMilestones::Stage::WritingImages:
      return QStringLiteral(
          "The firmware images were being written: the unit may hold an "
          "incomplete image. Do not switch it off; run the update again.");
    case UpdateMilestones::Stage::RebootingFirst:
    case UpdateMilestones::Stage::WritingBack:
      return QStringLiteral(
          "The unit may run the new firmware with a blank serial number, its "
          "factory MAC address and no user identification. Run the update "
          "again, or restore them by hand (help: After an interrupted "
          "update).");
    case UpdateMilestones::Stage::RebootingSecond:
    case UpdateMilestones::Stage::Verifying:
      return QStringLiteral(
                 "The unit's values were written back and saved, but the unit was not "
                 "verified. Run \"identify ") +
             address + QStringLiteral("\" and check its identification and MAC address.");
  }
  return QString();
}

QString StepText(CliRun& r) {
  return QStringLiteral("step ") + QString::number(r.log.currentStep()) + QStringLiteral(" (") +
         r.log.currentStepName() + QStringLiteral(")");
}

// The second Ctrl+C: says where the update was cut and what the unit may need, and keeps the
// records of the run.
void CutUpdate(CliRun& r) {
  r.out.errorLine(QStringLiteral("The update was interrupted in ") + StepText(r) +
                  QStringLiteral(". ") + UnitNeeds(r.milestones.stage(), r.options.address));
  r.log.finish(QStringLiteral("interrupted"), kExitFailed, QStringLiteral("interrupted"));
  r.saveRecords();
}

void ReadUnitAfterUpdate(CliRun& r) {
  QStringList errors;
  r.log.setAfter(ReadUnitFacts(r.u.lib, r.u.clock, r.options.address, errors));
  if (!errors.isEmpty())
    r.out.errorLine(QStringLiteral("The unit could not be read after the update: ") +
                    errors.constFirst());
}

}  // namespace

CliOutcome RunFind(CliRun& r) {
  FindServerClick(r.u);
  const int found = r.ui.serverEntryCount();
  for (int i = 0; i < found; ++i) r.out.plainLine(r.ui.serverEntry(i));
  if (found > 0) return {kExitDone, QStringLiteral("servers found")};
  return {kExitNoUnit, QStringLiteral("no server found"), QStringLiteral("failed")};
}

namespace {

// Links and identifies the unit, then keeps and prints what it is. Empty when identification
// did not complete; `failed` then holds the outcome.
std::optional<Firmware> IdentifyUnit(CliRun& r, CliOutcome& failed) {
  const Linked linked = LinkAndIdentify(r);
  if (linked != Linked::Identified) {
    failed = NotIdentified(r, linked);
    return std::nullopt;
  }
  const UnitFacts facts = FactsFromIdentification(r.u.rec);
  r.log.setBefore(facts);
  const Firmware firmware = FirmwareVerdict(r.u.rec);
  PrintFacts(r, facts, firmware);
  return firmware;
}

}  // namespace

CliOutcome RunIdentify(CliRun& r) {
  CliOutcome failed{kExitFailed, QString()};
  const std::optional<Firmware> firmware = IdentifyUnit(r, failed);
  if (!firmware) return failed;
  ReleaseUnit(r.u);
  if (*firmware == Firmware::Older) return {kExitDone, QStringLiteral("needs updating")};
  return {kExitNothingToDo, QStringLiteral("nothing to do")};
}

CliOutcome RunUpdate(CliRun& r) {
  CliOutcome failed{kExitFailed, QString()};
  const std::optional<Firmware> firmware = IdentifyUnit(r, failed);
  if (!firmware) return failed;
  if (*firmware != Firmware::Older) {
    ReleaseUnit(r.u);
    return {kExitNothingToDo, QStringLiteral("nothing to do")};
  }

  {
    // Before the confirmation nothing is written yet, so Ctrl+C ends the program at once.
    const InterruptGuard guard(
        [&r](int interrupts) {
          if (interrupts == 1 && r.ui.confirmed()) {
            r.out.errorLine(QLatin1String(kFirstInterrupt));
            return false;
          }
          CutUpdate(r);
          return true;
        },
        kExitFailed);
    LdFlashClick(r.u);
  }
  if (r.ui.declined()) {
    ReleaseUnit(r.u);
    r.out.errorLine(QStringLiteral("The update was not confirmed; the unit was not changed."));
    return {kExitFailed, QStringLiteral("not confirmed")};
  }
  const bool verified = LastLine(r.ui.progressText()) == kUpdateVerifiedLine;
  // After a verified update the error box shows only the web pages' failure.
  const bool pagesMissing = verified && r.ui.errorVisible();
  const UpdateMilestones::Stage stage = r.milestones.stage();
  if (verified) r.milestones.markDone();
  r.ui.showBar();
  const QString stoppedIn = StepText(r);

  ReleaseUnit(r.u);
  ReadUnitAfterUpdate(r);
  if (verified && !pagesMissing) return {kExitDone, QStringLiteral("updated and verified")};
  if (pagesMissing)
    return {kExitFailed, QStringLiteral("updated and verified, web pages not loaded"),
            QStringLiteral("error")};
  r.out.errorLine(QStringLiteral("The update stopped in ") + stoppedIn + QStringLiteral(". ") +
                  UnitNeeds(stage, r.options.address));
  return {kExitFailed, QStringLiteral("failed"), QStringLiteral("failed")};
}
