/*
 * Runs ExitProgram against the fake presenter, library and clock and checks which library calls
 * letting a unit go produces, and in what order. Two facts set beforehand decide them:
 * state.before.locked adds the lock and save commands, and a non-zero state.deviceLinkId adds
 * destroy_link, while disconnectEth488 goes out in each case. Failing results are scripted to show
 * that the exit still runs to its end.
 */
#include "UpdaterFixture.h"
#include "update/UnitRelease.h"

#include <gtest/gtest.h>

namespace {

using ExitTest = UpdaterFixture;

TEST_F(ExitTest, ExitLocksALockedUnitAgainThenClosesTheLinks) {
  state.before.locked = true;
  state.deviceLinkId = 7;
  // Both closing calls fail here, yet the link id must still drop to 0 and no error may stay on
  // show.
  lib.script("destroy_link", -9);
  lib.script("disconnectEth488", -9);
  u.display.restoreError("Find Server Error-1 - Retry");
  ExitProgram(u);

  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{"device_write(7, 8, CAL:LOCK 1\n)",
                                                       "device_write(7, 8, *SAV 0\n)",
                                                       "destroy_link(7)", "disconnectEth488()"}));
  EXPECT_EQ(state.deviceLinkId, 0);
  EXPECT_FALSE(ui.errorShown);
  EXPECT_TRUE(ui.ended);
  // Ending the program has to be the last thing the presenter sees.
  EXPECT_EQ(ui.events.back(), "end program");
}

TEST(Exit, SendsNothingToAnUnlockedUnitOrBeforeAnyLink) {
  struct Case {
    const char* name;
    std::int32_t link;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"unlocked unit", 7, {"destroy_link(7)", "disconnectEth488()"}},
      {"before any link", 0, {"disconnectEth488()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh fakes for each case, so that calls recorded for one link id cannot show up in the
    // next.
    FakePresenter ui;
    FakeLibrary lib;
    FakeClock clock;
    UpdateSession u{ui, lib, clock};
    u.state.before.locked = false;
    u.state.deviceLinkId = c.link;
    ExitProgram(u);
    EXPECT_EQ(lib.callTexts(), c.calls);
    EXPECT_TRUE(ui.ended);
  }
}

// Without the window there is no program to end from here: the unit is released all the same.
TEST_F(ExitTest, WithoutAWindowExitReleasesTheUnitAndEndsNothing) {
  ui.hasWindow = false;
  state.before.locked = true;
  state.deviceLinkId = 7;
  ExitProgram(u);

  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{"device_write(7, 8, CAL:LOCK 1\n)",
                                                       "device_write(7, 8, *SAV 0\n)",
                                                       "destroy_link(7)", "disconnectEth488()"}));
  EXPECT_FALSE(ui.ended);
}

TEST_F(ExitTest, ExitGoesOnWhenTheLockCommandsFail) {
  state.before.locked = true;
  state.deviceLinkId = 0;
  lib.script("device_write", 3);
  lib.script("device_write", 3);
  ExitProgram(u);
  EXPECT_EQ(lib.writtenCommands(), (std::vector<std::string>{"CAL:LOCK 1", "*SAV 0"}));
  // Both writes return 3, so the line of the second failure has replaced that of "CAL:LOCK 1".
  EXPECT_EQ(ui.error, "device Write Error 3 CmdStr$= *SAV 0");
  EXPECT_EQ(lib.callTexts({"disconnectEth488"}).size(), 1u);
  EXPECT_TRUE(ui.ended);
}

}  // namespace
