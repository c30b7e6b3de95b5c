#include "cli/CliCommands.h"

#include "cli/CliResume.h"
#include "cli/DecisionAnswers.h"
#include "cli/ExitCodes.h"
#include "cli/SilentPresenter.h"
#include "cli/UnitAdvice.h"
#include "core/SystemConstants.h"
#include "link/BenchChecklist.h"
#include "link/ServerDiscovery.h"
#include "update/ClosingAdvice.h"
#include "update/UnitIdentification.h"
#include "update/UnitRecords.h"
#include "update/UnitRelease.h"
#include "update/UpdateFinishing.h"
#include "update/UpdateSequence.h"
#include "update/ValuesAtRisk.h"

#include <optional>

namespace {

const char kFirstInterrupt[] =
    "Interrupting the update may damage the unit: the update goes on. Press Ctrl+C again to "
    "end the program all the same.";
const char kInterruptedUnchanged[] =
    "Interrupted before anything was written: the unit was left as it was found.";

std::string VerdictText(FirmwareVerdict verdict) {
  switch (verdict) {
    case FirmwareVerdict::NeedsUpdate:
      return "needs updating";
    case FirmwareVerdict::Current:
      return "current";
    case FirmwareVerdict::Newer:
      return "newer than this program's";
  }
  return std::string();
}

void PrintFacts(CliRun& r, const UnitFacts& facts) {
  r.out.resultLine("Identification: " + facts.identification);
  r.out.resultLine("Serial number: " + facts.serialNumber);
  r.out.resultLine("MAC address: " + facts.macAddress);
  r.out.resultLine("User identification: " +
                   (facts.hasUserIdentification ? facts.userIdentification : "(none)"));
  r.out.resultLine(std::string("Calibration lock: ") + (facts.locked ? "locked" : "unlocked"));
  r.out.resultLine("Firmware: " + VerdictText(facts.verdict) + " (dated " + facts.firmwareDate +
                   ", this program's " + kCarriedFirmwareDate + ")");
}

// What to check on the bench, on standard error, in the window's words.
void PrintBenchChecklist(CliRun& r, BenchFailure failure) {
  for (const std::string& line : BenchChecklist(failure)) r.out.noteLine(line);
}

// What to say and return when identification did not complete. The unit is released.
CommandOutcome NotIdentified(CliRun& r, const IdentificationOutcome& identification) {
  const bool lockAsFound = ReleaseUnit(r.u);
  switch (identification.result) {
    case IdentificationResult::NoServer:
    case IdentificationResult::WrongAddress:
      // The window's message already said why.
      return {kExitWrongUse, "wrong address"};
    case IdentificationResult::NoLink:
      r.error("No link to the unit at " + r.options.address + ".");
      PrintBenchChecklist(r, BenchFailure::LinkFailed);
      return {kExitNoUnit, "no link"};
    case IdentificationResult::WrongInterfaceName:
      r.error("No link to the unit at " + r.options.address + ".");
      return {kExitNoUnit, "no link"};
    case IdentificationResult::NoJournal:
      // The error line named the journal and the reason.
      return {kExitFailed, "no journal"};
    case IdentificationResult::LockMayBeOpen:
      if (lockAsFound) {
        r.error("The unit at " + r.options.address +
                " did not answer the opening of its calibration lock; the lock was closed "
                "again. Run the update again.");
      } else if (r.u.journal != nullptr) {
        r.error("The unit at " + r.options.address +
                " did not answer the opening of its calibration lock, which may be open now, "
                "and the lock could not be closed again: the update journal keeps the unit's "
                "record. Run the update again once the unit answers: it closes the lock.");
      } else {
        r.error("The unit at " + r.options.address +
                " did not answer the opening of its calibration lock, which may be open now, "
                "and the lock could not be closed again: once the unit answers, close it "
                "(CAL:LOCK 1, *SAV 0).");
      }
      return {kExitFailed, "calibration lock may be open"};
    default:
      // What the unit said of itself, where it said anything, shows why.
      if (!identification.facts.identification.empty())
        r.out.resultLine("Identification: " + identification.facts.identification);
      if (NeedsMakersLibrary(identification)) {
        r.error("The unit at " + r.options.address +
                " is a 6210 that offers no service program: it takes its firmware only "
                "through the maker's interface library. Run again with "
                "--interface-library FILE (the maker's VXI-11.dll); the unit was not "
                "changed.");
        return {kExitFailed, "needs the maker's interface library"};
      }
      r.error("The unit at " + r.options.address +
              " was not identified as a 6210; it was not changed.");
      return {kExitFailed, "not identified"};
  }
}

// Links, identifies and prints what the unit is. Empty when identification did not complete;
// `failed` then holds the outcome.
std::optional<IdentificationOutcome> IdentifyAndShow(CliRun& r, CommandOutcome& failed) {
  r.out.progressLine(0, r.log.elapsedMs(), "Linking to " + r.options.address);
  IdentificationOutcome identification = LinkAndIdentify(r.u, r.options.address);
  if (!identification.identified()) {
    failed = NotIdentified(r, identification);
    return std::nullopt;
  }
  r.log.setBefore(identification.facts);
  PrintFacts(r, identification.facts);
  return identification;
}

// Ctrl+C came before anything was written; the unit was released.
CommandOutcome Interrupted(CliRun& r) {
  r.error(kInterruptedUnchanged);
  return {kExitFailed, "interrupted"};
}

// Whether identification read the unit's facts, as far as they go.
bool FactsRead(IdentificationResult result) {
  switch (result) {
    case IdentificationResult::NoServer:
    case IdentificationResult::WrongAddress:
    case IdentificationResult::NoLink:
    case IdentificationResult::WrongInterfaceName:
    case IdentificationResult::QueryFailed:
      return false;
    default:
      return true;
  }
}

// The unit as it is after an update that was not verified: read on a link of its own, then
// released again. Empty when it could not be read.
std::optional<UnitFacts> ReadUnitAgain(CliRun& r) {
  SilentPresenter silent;
  UpdateSession again(silent, r.u.lib, r.u.clock);
  const IdentificationOutcome read = LinkAndIdentify(again, r.options.address);
  ReleaseUnit(again);
  if (FactsRead(read.result)) {
    r.out.resultLine("Identification now: " + read.facts.identification);
    return read.facts;
  }
  r.error("The unit could not be read after the update: " + read.errorLine);
  return std::nullopt;
}

// A unit whose firmware is not older than this program's is changed only when the command
// line asks for exactly that (the same answer its presenter gives the firmware question);
// otherwise it is left as it is, before any image is checked or any question asked. A blank unit
// that no record here may be (`midUpdateUnrecorded`) is said to be mid-update elsewhere.
bool MayProgram(CliRun& r, FirmwareVerdict verdict, bool midUpdateUnrecorded) {
  switch (verdict) {
    case FirmwareVerdict::NeedsUpdate:
      return true;
    case FirmwareVerdict::Current:
      if (Decide(r.options, DecisionKind::ProgramSameFirmware, r.out, nullptr)) return true;
      if (midUpdateUnrecorded) {
        // The first reboot of an update leaves the new firmware with a blank serial number
        // until the write-back: the update runs, or was cut, on a bench whose record this
        // journal does not hold.
        r.out.errorLine(MidUpdateElsewhereLine(r.options.address));
        return false;
      }
      r.out.noteLine(
          "The unit's firmware is the same as this program's: nothing to do. Give "
          "--allow-reinstall to program it again.");
      return false;
    case FirmwareVerdict::Newer:
      if (Decide(r.options, DecisionKind::ProgramOlderFirmware, r.out, nullptr)) return true;
      r.out.noteLine(
          "The unit's firmware is newer than this program's: nothing to do. Give --allow-older "
          "to put this older firmware on it.");
      return false;
  }
  return false;
}

CommandOutcome Verified(CliRun& r, const UpdateOutcome& outcome, CommandOutcome result) {
  r.log.setAfter(outcome.after);
  r.out.resultLine("New identification: " + outcome.after.identification);
  return result;
}

// The journal's record of the update lost a write once the unit's facts were held (the error
// line said so when it happened): the end says so, and a verified update does not end as a
// success, since its record may still be open.
CommandOutcome WithJournalProblem(CliRun& r, CommandOutcome result) {
  const std::string problem = r.u.journal != nullptr ? r.u.journal->failedWrite() : std::string();
  if (problem.empty()) return result;
  r.error("The update journal's record of this update is incomplete: " + problem +
          ". Once the journal can be written, run the update again to complete it.");
  if (result.exitCode == kExitDone) result.exitCode = kExitFailed;
  result.result += ", journal record incomplete";
  return result;
}

CommandOutcome AfterUpdateRan(CliRun& r, const UpdateOutcome& outcome);

// The update ran, was refused or was stopped; the unit was released.
CommandOutcome AfterUpdate(CliRun& r, const UpdateOutcome& outcome) {
  return WithJournalProblem(r, AfterUpdateRan(r, outcome));
}

CommandOutcome AfterUpdateRan(CliRun& r, const UpdateOutcome& outcome) {
  if (outcome.alreadyDone) {
    r.out.noteLine(
        "The unit already held the values of that unfinished update: nothing was "
        "written, it was only checked.");
  }
  switch (outcome.result) {
    case UpdateResult::Verified:
      return Verified(r, outcome, {kExitDone, "updated and verified"});
    case UpdateResult::VerifiedWithoutWebPages:
      return Verified(r, outcome, {kExitFailed, "updated and verified, web pages not loaded"});
    case UpdateResult::Declined:
      if (r.interruption.stopRequested()) return Interrupted(r);
      // Refused before anything was sent: the error line said why.
      if (!outcome.errorLine.empty()) return {kExitFailed, "refused"};
      r.error("The update was not confirmed; the unit was not changed.");
      return {kExitFailed, "not confirmed"};
    case UpdateResult::ImagesNotReady:
      r.error(ClosingLine(outcome));
      return {kExitFailed, "image files not ready"};
    case UpdateResult::Failed:
      break;
  }
  const std::optional<UnitFacts> after = ReadUnitAgain(r);
  r.log.setAfter(after);
  if (after && r.u.journal != nullptr) r.u.journal->readAfter(*after);
  r.error("The update failed in " + StepText(outcome.step) + ". " + AdviceAfterFailure(outcome));
  return {kExitFailed, "failed"};
}

// What the unit may lose once the finishing of `record` starts: the record's values, as
// identification would have read them before the update.
std::vector<ValueToRestore> RecordValuesAtRisk(const UnfinishedUpdate& record, bool lockedNow) {
  UnitFacts values = record.facts;
  values.locked = values.locked || lockedNow;
  return ValuesAtRisk(values);
}

// Finishes the chosen unfinished update; the unit is released afterwards.
CommandOutcome FinishRecord(CliRun& r, const IdentificationOutcome& identified,
                            const UnfinishedUpdate& record) {
  r.atRisk = RecordValuesAtRisk(record, identified.facts.locked);
  r.lockOpened = identified.facts.locked;
  // From the write-back on the choice was the confirmation; the whole update asks.
  if (PathToFinish(record, identified.facts) != FinishingPath::WholeUpdate &&
      !r.interruption.confirm()) {
    ReleaseUnit(r.u);
    return Interrupted(r);
  }
  const UpdateOutcome outcome = FinishUpdate(r.u, identified, record);
  ReleaseUnit(r.u);
  return AfterUpdate(r, outcome);
}

// The carried firmware without a serial number, as an update leaves it between its first reboot
// and the write-back, and no unfinished record here that may be its: the update runs, or was
// cut, on a bench whose record this journal does not hold.
bool MidUpdateUnrecorded(CliRun& r, const UnitFacts& unit) {
  return unit.verdict == FirmwareVerdict::Current && unit.serialNumber.empty() &&
         r.u.journal != nullptr && r.u.journal->unfinished().empty();
}

// "in step 7 (reboot and relink)" while it runs, "after step 6 (save)" between steps.
std::string CutPlace(const RunLog& log) {
  const std::optional<UpdateStep> last = log.lastStep();
  if (!last) return "before its first step";
  return (log.runningStep() != 0 ? "in " : "after ") + StepText(*last);
}

}  // namespace

CommandOutcome RunFindCommand(CliRun& r) {
  r.out.progressLine(0, r.log.elapsedMs(), "Searching for VXI-11 servers");
  const SearchOutcome search = FindServers(r.u);
  if (!search.found()) {
    PrintBenchChecklist(r,
                        search.count < 0 ? BenchFailure::SearchFailed : BenchFailure::NothingFound);
    return {kExitNoUnit, "no server found"};
  }
  for (const std::string& server : search.servers) r.out.resultLine(server);
  return {kExitDone, "servers found"};
}

CommandOutcome RunIdentifyCommand(CliRun& r) {
  CommandOutcome failed{kExitFailed, std::string()};
  const std::optional<IdentificationOutcome> identification = IdentifyAndShow(r, failed);
  if (identification) ReleaseUnit(r.u);
  if (r.interruption.stopRequested()) return Interrupted(r);
  if (!identification) return failed;
  ShowUnfinished(r, *identification);
  // In the update's words: identification already named a bench that runs an update of it.
  if (!identification->underWayElsewhere && MidUpdateUnrecorded(r, identification->facts))
    r.out.errorLine(MidUpdateElsewhereLine(r.options.address));
  if (identification->facts.verdict == FirmwareVerdict::NeedsUpdate)
    return {kExitDone, "needs updating"};
  return {kExitNothingToDo, "nothing to do"};
}

CommandOutcome RunUpdateCommand(CliRun& r) {
  CommandOutcome failed{kExitFailed, std::string()};
  const std::optional<IdentificationOutcome> identification = IdentifyAndShow(r, failed);
  if (!identification) return r.interruption.stopRequested() ? Interrupted(r) : failed;
  // Identification refused it with the bench's name (its error line).
  if (identification->underWayElsewhere) {
    ReleaseUnit(r.u);
    return {kExitFailed, "being updated elsewhere"};
  }
  const std::string& unitSerial = identification->facts.serialNumber;
  if (!r.options.labelSerial.empty() && !unitSerial.empty() &&
      unitSerial != r.options.labelSerial) {
    ReleaseUnit(r.u);
    r.out.errorLine("The unit's serial number " + unitSerial + " is not the label's " +
                    r.options.labelSerial +
                    " (--label-serial): is this the unit meant? Nothing "
                    "was changed.");
    return {kExitWrongUse, "wrong unit"};
  }
  if (!r.interruption.stopRequested()) {
    const ResumeChoice resume = ChooseFromJournal(r, *identification);
    if (resume.kind == ResumeChoice::Kind::Finish)
      return FinishRecord(r, *identification, resume.record);
    if (resume.kind == ResumeChoice::Kind::Refused) {
      ReleaseUnit(r.u);
      r.error(resume.errorLine);
      return {kExitWrongUse, "no update chosen"};
    }
  }
  const bool unrecorded = MidUpdateUnrecorded(r, identification->facts);
  if (r.interruption.stopRequested() || !MayProgram(r, identification->facts.verdict, unrecorded)) {
    ReleaseUnit(r.u);
    if (r.interruption.stopRequested()) return Interrupted(r);
    if (unrecorded) return {kExitFailed, "in the middle of an update"};
    return {kExitNothingToDo, "nothing to do"};
  }
  // Kept before the confirmation: the interrupt watcher reads them once it was given.
  r.atRisk = ValuesAtRisk(r.u.state.before);
  r.lockOpened = identification->facts.locked;
  const UpdateOutcome outcome = UpdateUnit(r.u);
  ReleaseUnit(r.u);
  return AfterUpdate(r, outcome);
}

bool EndsRunOnInterrupt(CliRun& r) {
  switch (r.interruption.interrupt()) {
    case Interruption::Action::StopRequested:
      return false;
    case Interruption::Action::Warn:
      r.out.warningLine(kFirstInterrupt);
      return false;
    case Interruption::Action::Cut:
      break;
  }
  r.out.endBar();
  if (r.input != nullptr) r.input->restore();
  r.error("The update was interrupted " + CutPlace(r.log) + ". " +
          AdviceAfterCut(r.log.lastStep(), r.atRisk, r.lockOpened));
  r.log.finishInterrupted("interrupted", kExitFailed);
  r.saveRecords();
  return true;
}
