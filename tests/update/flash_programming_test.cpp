#include "UpdaterFixture.h"
#include "update/FlashProgramming.h"

#include <gtest/gtest.h>

namespace {

using FlashProgrammingTest = UpdaterFixture;

TEST_F(FlashProgrammingTest, WritesTheThreeImagesInOrderThenSettles) {
  PrgmFlash(u);

  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{"flash_file(-1, M6170ABoot.bin)",
                                                       "flash_file(100, M6210Relr7.bin)",
                                                       "flash_file(101, M6211Blank.bin)"}));
  EXPECT_EQ(ui.progress,
            "Clearing User Program Sector." + rec.NL + "UUT firmware sucessfully updated.");
  EXPECT_EQ(clock.pauses, std::vector<double>{1.0});
  EXPECT_EQ(rec.UpdateState, 2);
  EXPECT_EQ(rec.Er, 0);
  EXPECT_EQ(ui.count("refresh Progress"), 4);
}

TEST_F(FlashProgrammingTest, FirstFailureStopsWithItsOwnErrorLine) {
  struct Case {
    int failingStep;  // 1 to 3
    std::int32_t result;
    const char* progress;
    const char* error;
  };
  const Case cases[] = {
      {1, 5, "Programming Boot Sector", "Boot Block Program Error 5 File missing or not found"},
      {1, -1, "Programming Boot Sector", "Boot Block Program Error-1 File missing or not found"},
      {2, 0x10007, "Programming Factory Code Sector with revision 00.07",
       "Program space 0 Program Error 7.  M6210Relr7.bin file missing or not found"},
      {3, -12, "Clearing User Program Sector.", "Program space 1 Program Error-12"},
  };
  for (const Case& c : cases) {
    rec.UpdateState = 0;
    lib = FakeLibrary{};
    ui = FakeReporter{};
    clock.pauses.clear();
    for (int step = 1; step < c.failingStep; ++step) lib.script("flash_file", 0);
    lib.script("flash_file", c.result);

    PrgmFlash(u);

    EXPECT_EQ(static_cast<int>(lib.calls().size()), c.failingStep) << c.error;
    EXPECT_EQ(ui.progress, c.progress);
    EXPECT_EQ(ui.error, c.error);
    EXPECT_TRUE(ui.errorShown);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(rec.UpdateState, 0);
    EXPECT_TRUE(clock.pauses.empty());
  }
}

TEST_F(FlashProgrammingTest, FailureLeavesAnEarlierStateAsItWas) {
  rec.UpdateState = 2;
  lib.script("flash_file", 0);
  lib.script("flash_file", 3);
  PrgmFlash(u);
  EXPECT_EQ(rec.UpdateState, 2);
  EXPECT_EQ(rec.Er, 3);
}

}  // namespace
