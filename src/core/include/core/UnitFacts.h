#pragma once

#include <string>

enum class FirmwareVerdict {
  NeedsUpdate,  // the unit's firmware is older than the carried one
  Current,      // the same date
  Newer,        // the unit's firmware is newer
};

// What a unit told about itself, as read at one moment, and where it stood: identification
// returns it, the update keeps it as its "before", the journal holds it, the write-back, the
// advice and the finishing take it. Texts are bytes as the unit sent them.
struct UnitFacts {
  std::string identification;  // the "DIAG:IDN?" string
  std::string serialNumber;    // from the identification string's serial field; may be blank
  std::string macAddress;      // "XX-XX-XX-XX-XX-XX"
  bool hasUserIdentification = false;
  std::string userIdentification;  // empty when the unit holds none
  bool locked = false;             // the calibration lock was closed when these were read
  std::string calibrationDate;     // the "CAL:DATE?" answer; empty when unknown
  std::string firmwareDate;        // yymmdd, from the identification string ("180315")
  FirmwareVerdict verdict = FirmwareVerdict::NeedsUpdate;  // the firmware date against ours
  std::string address;                                     // where the unit was reached
};
