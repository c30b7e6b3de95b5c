#pragma once

#include "core/Outcomes.h"
#include "core/UnitFacts.h"

#include <vector>

// What a unit may have lost once it rebooted onto the new firmware and before the write-back
// gave it back, with the values to restore by hand: the serial number (when not blank), the
// MAC address, the user identification (when the unit had one), the calibration lock (when it
// was locked). From the facts identification read.
std::vector<ValueToRestore> ValuesAtRisk(const UnitFacts& before);
