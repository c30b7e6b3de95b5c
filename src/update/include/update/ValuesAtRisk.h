#pragma once

#include "core/Outcomes.h"
#include "core/UpdateRecord.h"

#include <vector>

// What a unit may have lost once it rebooted onto the new firmware and before the write-back
// gave it back, with the values to restore by hand: the serial number (when not blank), the
// MAC address, the user identification (when the unit had one), the calibration lock (when it
// was locked). From the record as identification filled it.
std::vector<ValueToRestore> ValuesAtRisk(const UpdateRecord& rec);
