/*
 * Checks WriteFirmwareImages, which flashes the boot, factory and user images in that order and
 * reports each as a step to the session's observer. Results scripted for flash_file decide where a
 * run stops. The tests then compare the calls made, the window's texts, the pauses, the stage and
 * the returned StepOutcome, which must all tell the same story.
 */
#include "RecordingObserver.h"
#include "UpdaterFixture.h"
#include "core/SystemConstants.h"
#include "update/FlashProgramming.h"

#include <gtest/gtest.h>

namespace {

class FlashProgrammingTest : public UpdaterFixture {
 protected:
  // The base class has already built the session by now. Only the address of steps is stored, so
  // it does not matter that steps itself is constructed before this body and not by the base.
  FlashProgrammingTest() { u.observer = &steps; }
  RecordingObserver steps;
};

TEST_F(FlashProgrammingTest, WritesTheThreeImagesInOrderThenSettles) {
  const StepOutcome out = WriteFirmwareImages(u);

  EXPECT_EQ(lib.callTexts(), (std::vector<std::string>{"flash_file(-1, M6170ABoot.bin)",
                                                       "flash_file(100, M6210Relr7.bin)",
                                                       "flash_file(101, M6211Blank.bin)"}));
  // The success line is added below the text of the third image instead of replacing it.
  EXPECT_EQ(ui.progress, std::string("Clearing User Program Sector.") + kLineBreak +
                             "UUT firmware sucessfully updated.");
  EXPECT_EQ(clock.pauses, std::vector<double>{1.0});
  EXPECT_EQ(state.stage, UpdateStage::Flashed);
  EXPECT_EQ(ui.count("refresh Progress"), 4);
  EXPECT_TRUE(out.succeeded);
  EXPECT_EQ(steps.events,
            (std::vector<std::string>{"start boot sector", "end boot sector", "start factory code",
                                      "end factory code", "start user program sector",
                                      "end user program sector"}));
}

TEST(FlashProgramming, FirstFailureStopsWithItsOwnErrorLine) {
  struct Case {
    int failingStep;  // 1 to 3
    // What flash_file returns, in 32 bits, whereas the reported status keeps the low 16: 0x10007
    // comes out as 7.
    std::int32_t result;
    std::int16_t status;
    const char* step;
    const char* progress;
    const char* error;
  };
  // A negative number takes the place of the space before a positive one: "Error 5" but "Error-1".
  const Case cases[] = {
      {1, 5, 5, "boot sector", "Programming Boot Sector",
       "Boot Block Program Error 5 File missing or not found"},
      {1, -1, -1, "boot sector", "Programming Boot Sector",
       "Boot Block Program Error-1 File missing or not found"},
      {2, 0x10007, 7, "factory code", "Programming Factory Code Sector with revision 00.07",
       "Program space 0 Program Error 7.  M6210Relr7.bin file missing or not found"},
      {3, -12, -12, "user program sector", "Clearing User Program Sector.",
       "Program space 1 Program Error-12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    FakePresenter ui;
    FakeLibrary lib;
    FakeClock clock;
    RecordingObserver steps;
    UpdateSession u{ui, lib, clock};
    u.observer = &steps;
    // Scripts a success for each image before the failing one; with failingStep 3, two zeros come
    // before the failure.
    for (int step = 1; step < c.failingStep; ++step) lib.script("flash_file", 0);
    lib.script("flash_file", c.result);

    const StepOutcome out = WriteFirmwareImages(u);

    EXPECT_EQ(static_cast<int>(lib.calls().size()), c.failingStep);
    EXPECT_EQ(ui.progress, c.progress);
    EXPECT_EQ(ui.error, c.error);
    EXPECT_TRUE(ui.errorShown);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(u.state.stage, UpdateStage::None);
    // The settling pause belongs to a complete run only.
    EXPECT_TRUE(clock.pauses.empty());
    EXPECT_FALSE(out.succeeded);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.errorLine, c.error);
    // Each image written before it was a step of its own; none after it started.
    EXPECT_EQ(steps.events.size(), 2u * c.failingStep);
    EXPECT_EQ(steps.events.back(), std::string("end ") + c.step + " failed " +
                                       std::to_string(c.status) + ": " + c.error);
  }
}

TEST_F(FlashProgrammingTest, FailureLeavesAnEarlierStateAsItWas) {
  // A stage other than None shows that a failure leaves the stage alone and does not reset it.
  state.stage = UpdateStage::Flashed;
  lib.script("flash_file", 0);
  lib.script("flash_file", 3);
  const StepOutcome out = WriteFirmwareImages(u);
  EXPECT_EQ(state.stage, UpdateStage::Flashed);
  EXPECT_EQ(out.status, 3);
}

}  // namespace
