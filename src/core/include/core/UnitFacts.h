#pragma once

#include <string>

// What a unit told about itself, as read at one moment. Texts are bytes as the unit sent them.
struct UnitFacts {
  std::string identification;  // the "DIAG:IDN?" string
  std::string serialNumber;    // from the identification string's serial field; may be blank
  std::string macAddress;      // "XX-XX-XX-XX-XX-XX"
  bool hasUserIdentification = false;
  std::string userIdentification;  // empty when the unit holds none
  bool locked = false;             // the calibration lock was closed
  std::string firmwareDate;        // yymmdd, from the identification string ("180315")
};
