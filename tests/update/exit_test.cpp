#include "UpdaterFixture.h"
#include "update/UnitRelease.h"

#include <gtest/gtest.h>

namespace {

using ExitTest = UpdaterFixture;

TEST_F(ExitTest, ExitLocksALockedUnitAgainThenClosesTheLinks) {
  rec.Lockstate = 1;
  rec.budlink = 7;
  rec.Er = 0;
  lib.script("destroy_link", -9);
  lib.script("disconnectEth488", -9);
  ui.setErrorVisible(true);
  ExitClick(u);

  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{"device_write(7, 8, CAL:LOCK 1\n)",
                                                       "device_write(7, 8, *SAV 0\n)",
                                                       "destroy_link(7)", "disconnectEth488()"}));
  EXPECT_EQ(rec.budlink, 0);
  EXPECT_EQ(rec.Er, 0);  // the closing calls' results change nothing
  EXPECT_FALSE(ui.errorShown);
  EXPECT_TRUE(ui.ended);
  EXPECT_EQ(ui.events.back(), "end program");
}

TEST_F(ExitTest, ExitSendsNothingToAnUnlockedUnitOrBeforeAnyLink) {
  struct Case {
    const char* name;
    std::int16_t lock;
    std::int32_t link;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"unlocked unit", 0, 7, {"destroy_link(7)", "disconnectEth488()"}},
      {"before any link", 0, 0, {"disconnectEth488()"}},
  };
  for (const Case& c : cases) {
    lib = FakeLibrary{};
    ui = FakeReporter{};
    rec.Lockstate = c.lock;
    rec.budlink = c.link;
    ExitClick(u);
    EXPECT_EQ(lib.callTexts(), c.calls) << c.name;
    EXPECT_TRUE(ui.ended) << c.name;
  }
}

TEST_F(ExitTest, ExitGoesOnWhenTheLockCommandsFail) {
  rec.Lockstate = 1;
  rec.budlink = 0;
  lib.script("device_write", 3);
  lib.script("device_write", 3);
  ExitClick(u);
  EXPECT_EQ(lib.writtenCommands(), (std::vector<std::string>{"CAL:LOCK 1", "*SAV 0"}));
  EXPECT_EQ(ui.error, "device Write Error 3 CmdStr$= *SAV 0");
  EXPECT_EQ(lib.callTexts({"disconnectEth488"}).size(), 1u);
  EXPECT_TRUE(ui.ended);
}

}  // namespace
