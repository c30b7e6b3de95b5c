/*
 * Lists what may have to be restored by hand, taken from the record and not from the unit.
 */
#include "update/ValuesAtRisk.h"

#include "RestoreByHand.h"

std::vector<ValueToRestore> ValuesAtRisk(const UpdateRecord& rec) {
  std::vector<ValueToRestore> values;
  if (!rec.serialNumber.empty()) values.push_back({kSerialNumberValue, rec.serialNumber});
  // Listed even when the record's address is blank.
  values.push_back({kMacAddressValue, rec.macAddress});
  if (rec.hasUserIdentification)
    values.push_back({kUserIdentificationValue, rec.userIdentification});
  if (rec.wasLocked) values.push_back({kCalibrationLockValue, kLockedValue});
  return values;
}
