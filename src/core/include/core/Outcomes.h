#pragma once

#include "core/UnfinishedUpdate.h"
#include "core/UnitFacts.h"
#include "core/UpdateSteps.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What each procedure returns: what happened, as values the front ends decide from. Error
// lines are the texts the error box shows; a front end never needs to read them to decide.

// A search for VXI-11 servers.
struct SearchOutcome {
  std::int16_t count = 0;  // as the search reported it: negative when the search failed
  std::vector<std::string> servers;
  std::string errorLine;  // the search's or a fetch's failure; empty when none
  // The status of the last fetch of a further address (index 1 on); none when no fetch ran.
  std::optional<std::int16_t> lastFetchStatus;
  bool found() const { return count > 0; }
};

enum class IdentificationResult {
  Identified,            // the unit may be updated; `verdict` says whether it needs it
  AlreadyIdentified,     // the same unit again, or an update under way: left as it was
  NoServer,              // no address was given
  WrongAddress,          // not the factory default address
  NoLink,                // the interface or device link could not be made
  WrongInterfaceName,    // the server's interface is not "inst0"
  QueryFailed,           // the identification query failed
  NotAVantrelUnit,       // the identification does not name the maker; nothing was shown
  NotOurVendor,          // the identification does not start with the maker's short name
  NoUserIdentification,  // the user identification query failed
  NoLockState,           // the calibration lock could not be read
  LockMayBeOpen,         // its opening went unanswered: the lock may be open, the record stays
  WrongModel,            // not a 6210
  NoMacAddress,          // the MAC address could not be read
  NoSerialField,         // the identification string has no serial number field
  NoJournal,             // the journal could not hold the unit's facts; the unit is unchanged
};

// Identification of a linked unit.
struct IdentificationOutcome {
  IdentificationResult result = IdentificationResult::NoLink;
  UnitFacts facts;          // as far as they were read; the firmware verdict when identified
  std::int16_t status = 0;  // the library status of a failure, 0 when none
  std::string errorLine;    // the error box's line of a failure, empty when none
  // Unfinished updates whose unit this may be, newest first: the front end offers to finish.
  std::vector<UnfinishedUpdate> unfinished;
  // The unit's serial number field is blank: the records above are its own only when the
  // serial number on its label is theirs.
  bool labelNeeded = false;
  // Records that would fit but hold a value that may not go to a unit, with why (one line).
  std::vector<std::string> unusableRecords;
  // Another bench runs an update of this unit now (its record, as the shop's database shows
  // it): the unit is refused, and nothing is offered.
  std::optional<UnfinishedUpdate> underWayElsewhere;
  bool identified() const {
    return result == IdentificationResult::Identified ||
           result == IdentificationResult::AlreadyIdentified;
  }
};

// A value the unit may have lost, with what to restore by hand: {"Serial number", "1234567"}.
struct ValueToRestore {
  std::string what;
  std::string value;
};

enum class UpdateResult {
  Verified,                 // updated, written back and verified
  VerifiedWithoutWebPages,  // verified, but the web pages asked for were not loaded
  Failed,                   // stopped in `step`
  Declined,                 // the operator did not confirm; nothing was written
  ImagesNotReady,           // an image file failed its check before the first write
};

// The update from the confirmation to the final check.
struct UpdateOutcome {
  UpdateResult result = UpdateResult::Failed;
  UpdateStep step = UpdateStep::BootSector;  // where it failed; the last step run otherwise
  std::int16_t status = 0;                   // the library status of the failure, 0 when none
  std::string errorLine;                     // the failure's error line
  bool unitChanged = false;                  // something was written to the unit
  // What the unit may have lost, with the values to restore by hand; empty when nothing.
  std::vector<ValueToRestore> toRestore;
  std::string webPagesErrorLine;  // when the web pages were asked for and not loaded
  UnitFacts after;                // the unit as verified (identification and MAC address)
  // The unfinished update was found done: the unit held its values and nothing was written.
  bool alreadyDone = false;
  // Not empty when the journal's record of the update is incomplete: the first write it lost
  // (the journal's path and the reason).
  std::string journalProblem;
  bool verified() const {
    return result == UpdateResult::Verified || result == UpdateResult::VerifiedWithoutWebPages;
  }
};
