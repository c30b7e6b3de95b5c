#pragma once

#include "core/Outcomes.h"
#include "core/UnfinishedUpdate.h"
#include "core/UpdateSession.h"

#include <string>
#include <vector>

// Which of the journal's unfinished records belong to the identified unit, so that a record's
// values only ever go back to its own unit. A unit fits a record when its serial number is the
// record's; a unit whose serial number field is blank (as the first reboot onto the new
// firmware leaves it) fits only the records of the serial number the operator reads on its
// label. A unit with newer firmware fits none, and a record with a value that may not go to a
// unit is shown, never offered.

// The line that refuses a unit whose update another bench runs now, naming that bench and the
// update's start; both front ends show it.
std::string UnderWayElsewhereLine(const std::string& address, const UnfinishedUpdate& record);

// The line for a unit that an update left mid-way (the carried firmware, its serial number
// blank) while no record here may be its own: the update runs, or was cut, on another bench.
std::string MidUpdateElsewhereLine(const std::string& address);

// At identification: the records that may be the unit's, with the lines of those that hold
// a value that may not be written. Kept in the state for the update that may follow.
void FindRecordsOfUnit(UpdateSession& u, IdentificationOutcome& out);

// The records that are the identified unit's own: for a blank unit, those of the serial
// number on its label, which the operator is asked for (and its MAC address when two records
// share that serial number). Empty when the operator gives no label or it fits none.
std::vector<UnfinishedUpdate> RecordsOfThisUnit(UpdateSession& u,
                                                const IdentificationOutcome& identified);

// Whether `record`'s values may go to `unit`: its serial number, or the label's the operator
// confirmed for a blank unit, is the record's.
bool RecordFitsUnit(const UnitState& state, const UnfinishedUpdate& record, const UnitFacts& unit);

// Whether the unit still holds the values it had when `record`'s update started: it runs its
// old firmware, or it ran the carried firmware already and the update stopped before the first
// reboot (an image may then be half written).
bool UnitKeptItsValues(const UnfinishedUpdate& record, const UnitFacts& unit);

// Whether the unit already holds every value of `record`: serial number, MAC address, user
// identification and lock.
bool UnitHoldsRecordValues(const UnitFacts& unit, const UnfinishedUpdate& record);

// The operator declined to finish: the lock a record of the unit found still governs what Exit
// and the write-back close again.
void RecordsDeclined(UpdateSession& u);

// Why the unit must not be programmed as it is: it lacks a value that an unfinished record of
// it holds (or, with a blank serial number, that one of another unit might be its own).
// Empty when nothing stands against it.
std::string LostValuesProblem(const UnitState& state);
