#pragma once

#include "core/Outcomes.h"
#include "core/UpdateJournal.h"

// What an update's record owes its unit, decided here and handed to the journal, which stores.

// Whether the record's unit may still lack what the record holds after `outcome`: the values
// it may have lost from the first reboot on, or its lock, unless the update was verified.
bool RecordStaysOpen(const JournalRecord& record, const UpdateOutcome& outcome);

// What the journal keeps of `outcome`, and whether the record stays open.
RecordEnd EndOfRecord(const JournalRecord& record, const UpdateOutcome& outcome);

// What becomes of an open record when its unit is let go with its lock as found or not: a unit
// that was only identified leaves no record; one whose update never reached the first reboot is
// owed nothing more; otherwise, or with the lock left open, the record stays.
RecordRelease ReleaseOfRecord(const JournalRecord& record, bool lockAsFound);

// The journal calls of the update layer: the run's record decided by the rules above.
void CloseRecord(UpdateJournal& journal, const UpdateOutcome& outcome);
void ReleaseRecord(UpdateJournal& journal, bool lockAsFound);

// A change sent in `step` went unanswered, so the unit may no longer be as it was found: the
// record ends there and stays open, so that the unit's next identification meets it and no
// other unit is held in it; a release that finds the lock as it was found still drops it.
void EndRecordOpen(UpdateJournal& journal, UpdateStep step, const std::string& errorLine);
