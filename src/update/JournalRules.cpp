#include "update/JournalRules.h"

#include <algorithm>

namespace {
bool AnyStep(const JournalRecord& record, bool (*test)(UpdateStep)) {
  return std::any_of(record.stepsStarted.begin(), record.stepsStarted.end(), test);
}

// The unit may have lost its values: the first reboot onto the new firmware may have run.
bool ValuesAtRisk(const JournalRecord& record) {
  return AnyStep(record, ValuesAtRiskFrom);
}

// Something was sent that changes the unit: a step after identification started.
bool UpdateStarted(const JournalRecord& record) {
  return AnyStep(record, [](UpdateStep step) { return step != UpdateStep::Identification; });
}

// What the update read of the unit at its end: all of it after a verified update; after a
// failed final check, as far as it was read.
std::optional<UnitFacts> FactsAtEnd(const UpdateOutcome& outcome) {
  if (outcome.verified() || !outcome.after.identification.empty()) return outcome.after;
  return std::nullopt;
}
}  // namespace

bool RecordStaysOpen(const JournalRecord& record, const UpdateOutcome& outcome) {
  return !outcome.verified() && (ValuesAtRisk(record) || record.lockedAsFound);
}

RecordEnd EndOfRecord(const JournalRecord& record, const UpdateOutcome& outcome) {
  RecordEnd end;
  end.result = outcome.result;
  end.step = outcome.step;
  end.errorLine = outcome.errorLine;
  end.after = FactsAtEnd(outcome);
  end.stayOpen = RecordStaysOpen(record, outcome);
  return end;
}

RecordRelease ReleaseOfRecord(const JournalRecord& record, bool lockAsFound) {
  RecordRelease release;
  release.lockAsFound = lockAsFound;
  if (!record.open || ValuesAtRisk(record) || !lockAsFound) return release;
  release.fate =
      UpdateStarted(record) ? RecordRelease::Fate::Finished : RecordRelease::Fate::Dropped;
  return release;
}

void CloseRecord(UpdateJournal& journal, const UpdateOutcome& outcome) {
  journal.close(EndOfRecord(journal.runRecord().value_or(JournalRecord{}), outcome));
}

void ReleaseRecord(UpdateJournal& journal, bool lockAsFound) {
  const std::optional<JournalRecord> record = journal.runRecord();
  // Without a record the journal has nothing to keep, but it still hears of the release.
  journal.released(record ? ReleaseOfRecord(*record, lockAsFound)
                          : RecordRelease{lockAsFound, RecordRelease::Fate::Kept});
}

void EndRecordOpen(UpdateJournal& journal, UpdateStep step, const std::string& errorLine) {
  RecordEnd end;
  end.step = step;
  end.errorLine = errorLine;
  end.stayOpen = true;
  journal.close(end);
}
