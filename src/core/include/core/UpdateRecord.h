#pragma once

#include <cstdint>
#include <string>

// How far the update of the linked unit has come.
enum class UpdateStage {
  None,         // no unit identified yet, or identification did not complete
  Identified,   // identification completed; the unit is unchanged
  Flashed,      // the three images were written (and the web pages, when asked for)
  WrittenBack,  // the unit's values were written back into the new firmware and saved
};

// What the procedures know of the unit being updated and of its link. One exists per front end
// (window or command line), inside its ProcedureContext. Texts are bytes, one byte a character,
// exactly as the unit sent them.
struct UpdateRecord {
  std::int32_t deviceLinkId = 0;  // the link "inst0" that carries every command; 0 = none
  std::string lastReply;          // the unit's last reply line
  std::int16_t lastStatus = 0;    // low 16 bits, signed, of the last library result kept

  UpdateStage stage = UpdateStage::None;
  std::string identificationBefore;  // identification string read at identification
  std::string identificationAfter;   // identification string read after the write-back
  std::string serialNumber;          // taken from the identification string; may be blank
  std::string macAddress;            // as read at identification
  bool hasUserIdentification = false;
  std::string userIdentification;  // the unit's user text, written back after the flash
  bool wasLocked = false;          // the calibration lock was closed: close it again at the end
  std::string calibrationDate;     // as read at identification, for the journal
};
