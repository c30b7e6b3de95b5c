// What the command line does before it writes: image files that would stop the update end it
// before anything is sent, and a unit whose firmware is not older is changed only when asked.
#include "CommandHarness.h"
#include "ScratchFolder.h"

#include "cli/ExitCodes.h"
#include "journal/JournalFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

HarnessSetup Unit(const std::string& firmwareDate) {
  HarnessSetup setup;
  setup.unit.locked = true;
  setup.unit.firmwareDate = firmwareDate;
  setup.unit.rebootSilentMs = 300;
  setup.options.yes = true;
  setup.options.webPages = false;
  return setup;
}

TEST(UpdateChoices, ImageFilesThatWouldStopTheUpdateEndItBeforeAnythingIsSent) {
  const ScratchFolder empty("no-images");
  CommandHarness run(Unit("180315"));
  run.u.imageFolder = empty.path();
  const CommandOutcome outcome = run.run(RunUpdateCommand);

  EXPECT_EQ(outcome.exitCode, kExitFailed);
  EXPECT_EQ(outcome.result, "image files not ready");
  const std::string errors = run.stderrText.text();
  EXPECT_NE(errors.find("error: Image file missing: " +
                        NativePath(empty.path() + "/M6170ABoot.bin") + "\n"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("error: The update failed. Nothing was written to the unit"),
            std::string::npos)
      << errors;
  const sim::UnitSnapshot after = run.simulated.unit().snapshot();
  EXPECT_TRUE(after.flashAreas.empty());
  EXPECT_EQ(after.reboots, 0);
  EXPECT_TRUE(after.saved.calLocked);
  EXPECT_EQ(after.openLinks, 0u);
}

TEST(UpdateChoices, NewerFirmwareIsLeftAloneWithoutAllowOlder) {
  CommandHarness run(Unit("190102"));
  const CommandOutcome outcome = run.run(RunUpdateCommand);

  // Declining to go back to older firmware has its own exit code, so a script can tell it from a
  // failure.
  EXPECT_EQ(outcome.exitCode, kExitNothingToDo);
  EXPECT_NE(run.stderrText.text().find("Give --allow-older"), std::string::npos);
  const sim::UnitSnapshot after = run.simulated.unit().snapshot();
  EXPECT_TRUE(after.flashAreas.empty());
  EXPECT_TRUE(after.saved.calLocked);
}

TEST(UpdateChoices, AllowOlderPutsThisFirmwareOnTheUnit) {
  HarnessSetup setup = Unit("190102");
  setup.options.allowOlder = true;
  CommandHarness run(setup);
  const CommandOutcome outcome = run.run(RunUpdateCommand);

  EXPECT_EQ(outcome.exitCode, kExitDone) << run.stderrText.text();
  EXPECT_NE(run.stderrText.text().find("Older Firmware: The unit's firmware, dated 190102"),
            std::string::npos);
  EXPECT_NE(run.stdoutText.text().find("New identification: "), std::string::npos);
  const sim::UnitSnapshot after = run.simulated.unit().snapshot();
  EXPECT_EQ(after.saved.firmwareDate, "180831");
  EXPECT_TRUE(after.saved.calLocked);
}

}  // namespace
