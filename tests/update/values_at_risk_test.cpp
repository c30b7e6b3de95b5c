#include "TestTexts.h"
#include "core/UpdateSteps.h"
#include "update/ValuesAtRisk.h"

#include <gtest/gtest.h>

namespace {

// What a unit may have lost after rebooting onto the new firmware: only what it had.
TEST(ValuesAtRisk, NameWhatTheUnitHadWithItsValues) {
  struct Case {
    const char* name;
    std::string serialNumber;
    bool hasUserIdentification;
    bool locked;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"everything",
       "1234567",
       true,
       true,
       {"Serial number: 1234567", "MAC address: 00-11-22-33-44-55", "User identification: Bench 4",
        "Calibration lock: locked"}},
      {"blank serial number",
       "",
       true,
       false,
       {"MAC address: 00-11-22-33-44-55", "User identification: Bench 4"}},
      {"no user identification, unlocked",
       "42",
       false,
       false,
       {"Serial number: 42", "MAC address: 00-11-22-33-44-55"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitFacts before;
    before.serialNumber = c.serialNumber;
    before.macAddress = "00-11-22-33-44-55";
    before.hasUserIdentification = c.hasUserIdentification;
    before.userIdentification = c.hasUserIdentification ? "Bench 4" : "";
    before.locked = c.locked;
    EXPECT_EQ(ValueTexts(ValuesAtRisk(before)), c.values);
  }
}

// From the first reboot onto the new firmware on, to the end of the update; never before it.
TEST(ValuesAtRisk, AreAtRiskFromTheFirstRebootOn) {
  for (const StepDescription& row : UpdateSteps()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ValuesAtRiskFrom(row.step),
              StepNumber(row.step) >= StepNumber(UpdateStep::RebootAndRelink));
  }
}

}  // namespace
