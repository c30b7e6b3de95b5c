// "Prgm  Flash" stays available whatever the verdict; programming the same or older firmware
// takes a question of its own before the usual warning, with No as its default.
#include "FakeClock.h"
#include "FakeLibrary.h"
#include "FakePresenter.h"
#include "update/FirmwareChoice.h"
#include "update/IdentificationText.h"
#include "update/UpdateSequence.h"

#include <gtest/gtest.h>

namespace {

// One unit, told by its identification string, and the question it must lead to. textHolds lists
// fragments that must each occur in the message, so the wording between them is free to change.
struct FirmwareCase {
  const char* name;
  std::string identification;
  DecisionKind kind;
  std::string title;
  std::vector<std::string> textHolds;
};

// The date decides the kind of question: "Ver 18.08.31" becomes 180831, equal to this program's
// date, and "Ver 19.01.02" becomes 190102, which is greater and so newer.
const FirmwareCase kChoices[] = {
    {"same firmware",
     "Vantrel Electronics, 6210, 123456, Rev 00.07 Ver 18.08.31",
     DecisionKind::ProgramSameFirmware,
     "Same Firmware",
     {"The unit's firmware, dated 180831, is the same as this program's, dated 180831.",
      "same firmware again?"}},
    {"newer firmware",
     "Vantrel Electronics, 6210, 123456, Rev 00.08 Ver 19.01.02",
     DecisionKind::ProgramOlderFirmware,
     "Older Firmware",
     {"The unit's firmware, dated 190102, is newer than this program's, dated 180831.",
      "older firmware"}},
};

// Starts at the Identified stage with a link already set, so no identification traffic is needed
// and an empty call list proves that UpdateUnit itself sent nothing.
struct Bench {
  explicit Bench(const std::string& identification) {
    u.imageFolder = UNIT_FILES_FOLDER;
    // As identification leaves the facts of a unit it read this identification string from.
    const IdentificationFields fields = ParseIdentification(identification);
    u.state.before.identification = identification;
    u.state.before.firmwareDate = fields.dateDigits;
    u.state.before.verdict = FirmwareVerdictFor(fields.dateValue);
    u.state.stage = UpdateStage::Identified;
    u.state.deviceLinkId = 2;
  }
  FakePresenter ui;
  FakeLibrary lib;
  FakeClock clock;
  // Must stay below ui, lib and clock: members are built in order of declaration, and the session
  // is handed all three.
  UpdateSession u{ui, lib, clock};
};

TEST(FirmwareChoice, NoLeavesTheUnitAsItWas) {
  for (const FirmwareCase& c : kChoices) {
    SCOPED_TRACE(c.name);
    Bench b(c.identification);
    b.ui.answers = {false};
    const UpdateOutcome out = UpdateUnit(b.u);

    ASSERT_EQ(b.ui.messages.size(), 1u);
    EXPECT_EQ(b.ui.messages[0].title, c.title);
    EXPECT_EQ(b.ui.messages[0].kind, c.kind);
    for (const std::string& part : c.textHolds)
      EXPECT_NE(b.ui.messages[0].text.find(part), std::string::npos) << b.ui.messages[0].text;
    EXPECT_EQ(out.result, UpdateResult::Declined);
    EXPECT_FALSE(out.unitChanged);
    EXPECT_TRUE(b.lib.calls().empty());
    // A No must also leave the progress box untouched, not merely restored afterwards.
    EXPECT_TRUE(b.ui.progressHistory.empty());
  }
}

TEST(FirmwareChoice, YesLeadsToTheUsualWarning) {
  for (const FirmwareCase& c : kChoices) {
    SCOPED_TRACE(c.name);
    Bench b(c.identification);
    // Answers are used in order: the first gets past the firmware question, the second stops at
    // the warning, before any image is flashed.
    b.ui.answers = {true, false};  // this firmware yes, the update not confirmed
    const UpdateOutcome out = UpdateUnit(b.u);

    ASSERT_EQ(b.ui.messages.size(), 2u);
    EXPECT_EQ(b.ui.messages[1].title, "WARNING!");
    EXPECT_EQ(out.result, UpdateResult::Declined);
    EXPECT_TRUE(b.lib.calls().empty());
  }
}

TEST(FirmwareChoice, OlderFirmwareOnTheUnitAsksNothingMore) {
  // 180315 is below 180831, so the usual warning is the first and only question.
  Bench b("Vantrel Electronics, 6210, 123456, Rev 00.06 Ver 18.03.15");
  b.ui.answers = {false};  // not confirmed
  UpdateUnit(b.u);
  ASSERT_EQ(b.ui.messages.size(), 1u);
  EXPECT_EQ(b.ui.messages[0].title, "WARNING!");
}

}  // namespace
