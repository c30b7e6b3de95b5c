#include "update/UpdateSequence.h"

#include "core/NumberText.h"
#include "core/SystemConstants.h"
#include "update/ClosingAdvice.h"
#include "update/FactRules.h"
#include "update/FirmwareChoice.h"
#include "update/FlashProgramming.h"
#include "update/ImagePreflight.h"
#include "update/JournalHooks.h"
#include "update/JournalRules.h"
#include "update/RevisionWriteBack.h"
#include "update/SaveAndReboot.h"
#include "update/UnitRecords.h"
#include "update/UnitRecovery.h"
#include "update/UnitVerification.h"
#include "update/ValuesAtRisk.h"
#include "update/WebPageReload.h"

#include <utility>

namespace {
constexpr int kSearchesAfterFlash = 10;
constexpr int kSearchesAfterWriteBack = 7;
constexpr int kRelinkAttempts = 5;
constexpr double kRebootSeconds = 10.0;
constexpr double kAfterRelinkSeconds = 1.0;

// What differs between the reboot onto the new firmware and the one after the write-back.
struct Reboot {
  const char* announcement;
  int searches;
  const char* relinkedLine;  // the successful relink attempt's number follows it
};

const Reboot kRebootAfterFlash{"Flash Loaded - Rebooting now", kSearchesAfterFlash,
                               "UUT relinked - Updating revisions"};
const Reboot kRebootAfterWriteBack{"Revision updated - Rebooting now", kSearchesAfterWriteBack,
                                   "UUT relinked - Checking IDN msg"};

constexpr char kJournalWriteFailed[] = "Update journal not written - the update goes on: ";
constexpr char kJournalIncomplete[] = "The update journal's record of this update is incomplete: ";

// A write of the journal that failed once the unit's facts were held is told at once, in the
// error box: the update goes on, since the facts to finish it are on the disk. The line comes
// back between steps whenever a command hid it and nothing else failed.
void TellFailedJournalWrite(UpdateSession& u, std::string& told) {
  if (u.journal == nullptr) return;
  const std::string problem = u.journal->failedWrite();
  if (problem.empty()) return;
  if (problem != told) {
    told = problem;
    u.display.showError(kJournalWriteFailed + problem);
  } else if (!u.display.errorShown()) {
    u.display.restoreError(kJournalWriteFailed + problem);
  }
}

// Passes the steps on to the front end's observer and remembers the step that runs, so that
// a failure inside a procedure that reports its own steps (the images) is named. A journal
// write that failed is told as soon as a step's start or end could not be written.
class StepTracker : public StepObserver {
 public:
  explicit StepTracker(UpdateSession& u) : u_(u), outer_(u.observer) { u_.observer = this; }
  ~StepTracker() override { u_.observer = outer_; }
  StepTracker(const StepTracker&) = delete;
  StepTracker& operator=(const StepTracker&) = delete;

  UpdateStep current() const { return current_; }

  void stepStarted(UpdateStep step) override {
    current_ = step;
    if (outer_ != nullptr) outer_->stepStarted(step);
    TellFailedJournalWrite(u_, told_);
  }
  void stepEnded(UpdateStep step, const StepOutcome& outcome) override {
    if (outer_ != nullptr) outer_->stepEnded(step, outcome);
    TellFailedJournalWrite(u_, told_);
  }

 private:
  UpdateSession& u_;
  StepObserver* outer_;
  UpdateStep current_ = UpdateStep::BootSector;
  std::string told_;  // the journal's failure told already
};

// Runs one named step, its start and end reported.
template <typename Body>
StepOutcome RunStep(UpdateSession& u, UpdateStep step, Body body) {
  u.stepStarted(step);
  const StepOutcome outcome = body();
  u.stepEnded(step, outcome);
  return outcome;
}

bool ConfirmUpdate(UpdateSession& u) {
  const std::string text = std::string("This process will replace all ") + kModelNumber +
                           " program files.  Any interruption or power failure during the "
                           "process may damage your unit";
  return u.display.presenter().decide({DecisionKind::ConfirmUpdate, "WARNING!", text});
}

bool WantsWebPages(UpdateSession& u) {
  return u.display.presenter().decide(
      {DecisionKind::ReloadWebPages, "Load HTML Pages",
       "Reload standard HTML pages required for Raw Socket. This will overwrite any custom "
       "HTML pages.  Reload now?"});
}

// Tells the unit to reboot onto what was saved, waits for it, finds it and relinks. A failed
// reboot command (already shown in the error box) ends it: the unit is not running the new
// firmware, so going on could only end in a verification that passes on the old one.
StepOutcome RebootAndRelink(UpdateSession& u, const Reboot& reboot) {
  const StepOutcome started = StartReboot(u);
  if (!started.succeeded) return started;
  u.display.setProgress(reboot.announcement);
  u.display.addProgress("Waiting for unit to reboot");
  u.display.refresh(Presenter::Box::Progress);

  u.clock.pause(kRebootSeconds);
  RediscoverUnit(u, reboot.searches);
  LinkOutcome last;
  const int attempt = RelinkUnit(u, kRelinkAttempts, last);
  if (attempt == 0) return StepOutcome::Failure(last.status, last.errorLine);
  u.display.addProgress(reboot.relinkedLine + NumberText(attempt));
  u.display.refresh(Presenter::Box::Progress);
  u.clock.pause(kAfterRelinkSeconds);
  return StepOutcome::Success();
}

// The update ends failed in the step that runs. What the unit may have lost by then: the values
// the step names (a write-back that could not restore some), or, where the steps' table says a
// failure there may leave the unit without its values, every value identification found.
bool Failed(UpdateSession& u, UpdateOutcome& out, const StepTracker& steps,
            const StepOutcome& failure, std::vector<ValueToRestore> notRestored = {}) {
  out.result = UpdateResult::Failed;
  out.step = steps.current();
  out.status = failure.status;
  out.errorLine = failure.errorLine;
  const bool valuesLost = DescribeStep(out.step).conditionIfFailed == UnitCondition::ValuesLost;
  out.toRestore = valuesLost ? ValuesAtRisk(u.state.before) : std::move(notRestored);
  return false;
}

// From the images to the first save: until the unit reboots it runs its old firmware with all
// its values. A failed web page load does not stop the update; its line is kept in `out`.
bool WriteNewFirmware(UpdateSession& u, const StepTracker& steps, UpdateOutcome& out) {
  std::string problem;
  if (!HoldBeforeUpdate(u, problem))
    return Failed(u, out, steps, StepOutcome::Failure(0, ReportNoJournal(u, problem)));
  u.state.stage = UpdateStage::None;
  out.unitChanged = true;  // the first image is written at once
  const StepOutcome images = WriteFirmwareImages(u);
  if (!images.succeeded) return Failed(u, out, steps, images);
  // The new firmware still has to be saved after a failed page load.
  if (WantsWebPages(u)) {
    const StepOutcome pages = RunStep(u, UpdateStep::WebPages, [&] { return ReloadWebPages(u); });
    if (!pages.succeeded) out.webPagesErrorLine = pages.errorLine;
  }
  const StepOutcome saved = RunStep(u, UpdateStep::Save, [&] { return SaveChanges(u); });
  if (!saved.succeeded) return Failed(u, out, steps, saved);
  return true;
}

// From the write-back to the final check, on a unit that runs the new firmware. True when the
// unit was verified.
bool WriteBackAndVerify(UpdateSession& u, const StepTracker& steps, UpdateOutcome& out) {
  WriteBackOutcome writeBack;
  RunStep(u, UpdateStep::WriteBack, [&] {
    writeBack = WriteBackUnitValues(u);
    return writeBack.step;
  });
  if (!writeBack.step.succeeded)
    return Failed(u, out, steps, writeBack.step, writeBack.notRestored);

  // Until the second save the unit may restart without what the write-back gave it.
  StepOutcome outcome = RunStep(u, UpdateStep::SecondSave, [&] { return SaveChanges(u); });
  if (!outcome.succeeded) return Failed(u, out, steps, outcome);
  outcome = RunStep(u, UpdateStep::SecondRebootAndRelink,
                    [&] { return RebootAndRelink(u, kRebootAfterWriteBack); });
  if (!outcome.succeeded) return Failed(u, out, steps, outcome);
  outcome = RunStep(u, UpdateStep::Verification, [&] { return VerifyUnit(u, out.after); });
  if (!outcome.succeeded) return Failed(u, out, steps, outcome);
  return true;
}

// From the first reboot to the final check. True when the unit was verified.
bool RestoreAndVerify(UpdateSession& u, const StepTracker& steps, UpdateOutcome& out) {
  // From the reboot command on, the unit may come back without its values until the
  // write-back gave them back.
  const StepOutcome outcome = RunStep(u, UpdateStep::RebootAndRelink,
                                      [&] { return RebootAndRelink(u, kRebootAfterFlash); });
  if (!outcome.succeeded) return Failed(u, out, steps, outcome);
  return WriteBackAndVerify(u, steps, out);
}

// The pages' error line comes back into the error box. After a verified update the operator
// may leave; after another failure its own error line stays and the pages are only mentioned.
void ReportPagesNotLoaded(UpdateSession& u, const std::string& pageError, bool verified) {
  const std::string line = "The standard HTML pages were not loaded into flash.";
  if (!verified) {
    u.display.addProgress(line);
    return;
  }
  u.display.setProgress(line);
  u.display.addProgress("You may now exit this program.");
  u.display.showError(pageError);
}

// A failed update ends with one line that says so, whether the unit may be switched off and
// what to do next; the error line stays.
// The closing line in the words of the front end, saying from the second update of a program
// run on which attempt failed, so that a repeated failure is seen to be a new one.
AdviceFor FrontEndOf(UpdateSession& u) {
  return u.display.presenter().windowSurface() != nullptr ? AdviceFor::Window
                                                          : AdviceFor::CommandLine;
}

std::string ClosingLineFor(UpdateSession& u, const UpdateOutcome& out) {
  std::string attempt;
  if (u.updatesStarted > 1)
    attempt =
        "Attempt " + std::to_string(u.updatesStarted) + ", started at " + u.lastUpdateStart + ".";
  return ClosingLine(out, FrontEndOf(u), attempt);
}

void ReportEnd(UpdateSession& u, const UpdateOutcome& out) {
  if (!out.webPagesErrorLine.empty()) {
    ReportPagesNotLoaded(u, out.webPagesErrorLine, out.verified());
  } else if (out.verified()) {
    u.display.setProgress(std::string("The unit has been reprogrammed and ") + kLineBreak +
                          "the IDN string has been updated and verified.");
    u.display.addProgress("You may now exit this program.");
  }
  if (out.result == UpdateResult::Failed) {
    u.display.addProgress(ClosingLineFor(u, out));
    u.display.refresh(Presenter::Box::Progress);
  }
}

// Nothing is written until all three image files are known to be good: the first file that is
// not ends the update before it starts, its line naming the file.
bool ImagesReady(UpdateSession& u, UpdateOutcome& out) {
  for (const ImageCheck& image : CheckFlashImages(u.imageFolder)) {
    if (image.ready()) continue;
    out.result = UpdateResult::ImagesNotReady;
    out.errorLine = image.problem();
    u.display.showError(out.errorLine);
    u.display.setProgress(ClosingLine(out, FrontEndOf(u)));
    u.display.refresh(Presenter::Box::Progress);
    return false;
  }
  return true;
}

void Verified(UpdateSession& u, const StepTracker& steps, UpdateOutcome& out) {
  out.result = out.webPagesErrorLine.empty() ? UpdateResult::Verified
                                             : UpdateResult::VerifiedWithoutWebPages;
  out.step = steps.current();
  // The write-back closed a lock found closed again, and the unit took it.
  out.after.locked = u.state.before.locked;
}

void RunUpdate(UpdateSession& u, UpdateOutcome& out) {
  StepTracker steps(u);
  if (!WriteNewFirmware(u, steps, out) || !RestoreAndVerify(u, steps, out)) return;
  Verified(u, steps, out);
}

// Why a value the update would write back may not go to the unit; empty when all may.
std::string UnwritableValue(const UpdateSession& u) {
  const std::optional<FactProblem> problem = FactsProblem(u.state.before);
  if (!problem) return {};
  return "The update would write back a value the unit must not get: " + problem->line() +
         "; the unit was not changed.";
}

// The update does not start, for `reason` (none: it may); the error box and the Progress
// Window say why.
bool Refused(UpdateSession& u, const std::string& reason, UpdateOutcome& out) {
  if (reason.empty()) return false;
  out.result = UpdateResult::Declined;
  out.errorLine = reason;
  u.display.showError(reason);
  u.display.setProgress(reason);
  u.display.refresh(Presenter::Box::Progress);
  return true;
}

void WarnNotToExit(UpdateSession& u) {
  ++u.updatesStarted;
  u.lastUpdateStart = u.clock.timeText();
  u.display.setProgress("Warning - Do not Exit this program until told to do so");
  u.display.refresh(Presenter::Box::Progress);
  u.display.beep();
}

// The end as the operator sees it, and as the journal keeps it.
void EndUpdate(UpdateSession& u, UpdateOutcome& out) {
  ReportEnd(u, out);
  // Linking again identifies the unit again, which offers to finish the update from the
  // journal, as the closing line says.
  if (out.result == UpdateResult::Failed && ValuesAtRiskFrom(out.step) && u.journal != nullptr) {
    u.state.stage = UpdateStage::None;
  }
  if (out.verified()) u.state.before.hasUserIdentification = false;
  if (u.journal == nullptr) return;
  CloseRecord(*u.journal, out);
  out.journalProblem = u.journal->failedWrite();
  if (out.journalProblem.empty()) return;
  u.display.addProgress(kJournalIncomplete + out.journalProblem);
  u.display.refresh(Presenter::Box::Progress);
}
}  // namespace

UpdateOutcome UpdateUnit(UpdateSession& u) {
  UpdateOutcome out;
  if (Refused(u, LostValuesProblem(u.state), out) || Refused(u, UnwritableValue(u), out))
    return out;
  if (!ImagesReady(u, out)) return out;
  if (!ConfirmFirmwareChoice(u) || !ConfirmUpdate(u)) {
    out.result = UpdateResult::Declined;
    return out;
  }
  WarnNotToExit(u);
  RunUpdate(u, out);
  EndUpdate(u, out);
  return out;
}

UpdateOutcome FinishFromWriteBack(UpdateSession& u) {
  UpdateOutcome out;
  if (Refused(u, UnwritableValue(u), out)) return out;
  WarnNotToExit(u);
  out.unitChanged = true;  // the write-back starts at once
  {
    StepTracker steps(u);
    if (WriteBackAndVerify(u, steps, out)) Verified(u, steps, out);
  }
  EndUpdate(u, out);
  return out;
}

UpdateOutcome FinishFromVerification(UpdateSession& u) {
  UpdateOutcome out;
  {
    StepTracker steps(u);
    const StepOutcome checked =
        RunStep(u, UpdateStep::Verification, [&] { return VerifyUnit(u, out.after); });
    if (checked.succeeded) {
      Verified(u, steps, out);
    } else {
      Failed(u, out, steps, checked);
    }
  }
  EndUpdate(u, out);
  return out;
}
