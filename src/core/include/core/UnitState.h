#pragma once

#include "core/UnfinishedUpdate.h"
#include "core/UnitFacts.h"

#include <cstdint>
#include <string>
#include <vector>

// How far the update of the linked unit has come.
enum class UpdateStage {
  None,         // no unit identified yet, or identification did not complete
  Identified,   // identification completed; the unit is unchanged
  Flashed,      // the three images were written (and the web pages, when asked for)
  WrittenBack,  // the unit's values were written back into the new firmware and saved
};

// What the procedures know of the linked unit and its link during one program run (the
// journal's record is what is kept on disk). One exists per front end, inside its
// UpdateSession. Texts are bytes, one byte a character, exactly as the unit sent them.
struct UnitState {
  std::int32_t deviceLinkId = 0;  // the link "inst0" that carries every command; 0 = none

  UpdateStage stage = UpdateStage::None;
  UnitFacts before;                 // the unit as identification found it: what the update restores
  std::string identificationAfter;  // identification string read after the write-back
  // The journal's unfinished records that may be this unit's, as identification found them
  // and the label check left them; `ownRecords` when its serial number, or the one on its
  // label, is theirs.
  std::vector<UnfinishedUpdate> records;
  bool ownRecords = false;
  std::string labelSerial;  // the label's serial number the operator confirmed; empty: none
};
