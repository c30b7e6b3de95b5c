/*
 * Turns the facts read before an update into the list of values to restore by hand.
 */
#include "update/ValuesAtRisk.h"

#include "RestoreByHand.h"

std::vector<ValueToRestore> ValuesAtRisk(const UnitFacts& before) {
  std::vector<ValueToRestore> values;
  if (!before.serialNumber.empty()) values.push_back({kSerialNumberValue, before.serialNumber});
  // Added without a check, so a blank address is listed too.
  values.push_back({kMacAddressValue, before.macAddress});
  if (before.hasUserIdentification)
    values.push_back({kUserIdentificationValue, before.userIdentification});
  if (before.locked) values.push_back({kCalibrationLockValue, kLockedValue});
  return values;
}
