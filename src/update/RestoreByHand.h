#pragma once

#include "core/Outcomes.h"

#include <string>

// The names of the unit's values that the operator may have to restore by hand, as the
// write-back's lines and the outcomes give them.
inline constexpr char kRevisionValue[] = "Revision";
inline constexpr char kSerialNumberValue[] = "Serial number";
inline constexpr char kMacAddressValue[] = "MAC address";
inline constexpr char kUserIdentificationValue[] = "User identification";
inline constexpr char kCalibrationDateValue[] = "Calibration date";
inline constexpr char kCalibrationLockValue[] = "Calibration lock";
// What the lock is to be set to.
inline constexpr char kLockedValue[] = "locked";

// The Progress Window's line that asks the operator to restore `value` by hand.
inline std::string RestoreByHandLine(const ValueToRestore& value) {
  if (value.what == kCalibrationLockValue)
    return std::string(kCalibrationLockValue) + " not restored - lock the unit by hand";
  return value.what + " not restored - restore by hand: " + value.value;
}
