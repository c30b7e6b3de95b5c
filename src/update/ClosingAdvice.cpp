/*
 * Words the advice an operator gets when an update fails or was cut off. The outcome or the last
 * step is first reduced to a UnitCondition, and that condition picks a row of one table, which
 * holds a text for the window and one for the other front end. ClosingLine() runs this path for a
 * failure in one call; after a cut, ConditionAfterCut() gives the condition to pass to
 * AdviceText().
 */
#include "update/ClosingAdvice.h"

#include <algorithm>

namespace {

// Once the unit restarted onto the new firmware, running the update again finishes it from the
// journal's record; the values are named all the same, for a bench whose journal is lost. The
// window names its own buttons: linking again offers to finish from the journal.
const std::vector<ConditionAdvice> kAdvice{
    {UnitCondition::NothingWritten, true,
     "Nothing was written to the unit: it runs its old firmware and may be switched off. Run "
     "the update again once the cause is put right.",
     "Nothing was written to the unit: it runs its old firmware and may be switched off. Press "
     "Select and Create Link, then Prgm  Flash, once the cause is put right."},
    {UnitCondition::ImagesIncomplete, false,
     "The unit may hold an incomplete image: do not switch it off. Run the update again now.",
     "The unit may hold an incomplete image: do not switch it off. Press Select and Create "
     "Link, then Prgm  Flash, now."},
    {UnitCondition::ValuesLost, true,
     "The unit holds the new firmware and may have lost its values; it may be switched off. "
     "Run the update again to finish it: the journal holds its values. Without the journal, "
     "restore them by hand (help: After an interrupted update, Restoring by hand): ",
     "The unit holds the new firmware and may have lost its values; it may be switched off. "
     "Press Select and Create Link to finish the update from the journal. Without the "
     "journal, restore them by hand (help: After an interrupted update, Restoring by hand): "},
    {UnitCondition::ValuesNotRestored, false,
     "The unit runs the new firmware without some of its values: do not switch it off before "
     "they are restored. Run the update again to finish it, or restore them by hand (help: "
     "After an interrupted update, Restoring by hand): ",
     "The unit runs the new firmware without some of its values: do not switch it off before "
     "they are restored. Press Select and Create Link to finish the update from the journal, "
     "or restore them by hand (help: After an interrupted update, Restoring by hand): "},
    {UnitCondition::NotVerified, true,
     "The unit's values were written back, but the unit was not verified; it may be switched "
     "off. Run the update again to finish it, or link to it again and check its identification "
     "and MAC address.",
     "The unit's values were written back, but the unit was not verified; it may be switched "
     "off. Press Select and Create Link to finish the update from the journal, or to check its "
     "identification and MAC address."},
};

// "Serial number: 1234567; MAC address: 00-0D-3F-12-34-56."
std::string ValuesText(const std::vector<ValueToRestore>& values) {
  // An entry without a value shows its name alone: a serial number 1234567 and a MAC address with
  // no value give "Serial number: 1234567; MAC address."
  std::string text;
  for (const ValueToRestore& value : values) {
    if (!text.empty()) text += "; ";
    text += value.value.empty() ? value.what : value.what + ": " + value.value;
  }
  return text + ".";
}

}  // namespace

// The same table that AdviceText() reads, so a caller that lists the advice cannot drift from what
// is shown after a failure. In each row the flag is true exactly where both texts say that the
// unit may be switched off; change them together.
const std::vector<ConditionAdvice>& ClosingAdviceTable() {
  return kAdvice;
}

UnitCondition ConditionAfterFailure(const UpdateOutcome& outcome) {
  // Comes before the look at the step: a step that could endanger the unit says nothing about its
  // state as long as the unit was not changed.
  if (outcome.result == UpdateResult::ImagesNotReady || !outcome.unitChanged)
    return UnitCondition::NothingWritten;
  // The step's own entry gives the condition. Only ValuesNotRestored is refined below, because the
  // step alone cannot tell whether values are still waiting to be written back.
  const UnitCondition condition = DescribeStep(outcome.step).conditionIfFailed;
  // Values not restored, and none left to restore: they were all written back.
  if (condition == UnitCondition::ValuesNotRestored && outcome.toRestore.empty())
    return UnitCondition::NotVerified;
  return condition;
}

UnitCondition ConditionAfterCut(std::optional<UpdateStep> lastStep) {
  // Without a last step there is no sign that the update got as far as writing.
  if (!lastStep) return UnitCondition::NothingWritten;
  // Uses the condition for a cut, which is kept apart from the one for a failure: here no outcome
  // exists that could tell whether the unit was changed or which values remain.
  return DescribeStep(*lastStep).conditionIfCut;
}

std::string AdviceText(UnitCondition condition, const std::vector<ValueToRestore>& values,
                       AdviceFor front) {
  // The row found is read at once, so kAdvice must hold a row for every condition that can come
  // here; a new UnitCondition needs its row first.
  const auto row = std::find_if(kAdvice.begin(), kAdvice.end(),
                                [condition](const auto& r) { return r.condition == condition; });
  std::string text = front == AdviceFor::Window ? row->windowAdvice : row->advice;
  // Appended without a separator: the texts that lead up to the values end in ": ". An empty list
  // is skipped, as ValuesText() would turn it into a lone ".".
  if (!values.empty()) text += ValuesText(values);
  return text;
}

std::string ClosingLine(const UpdateOutcome& outcome, AdviceFor front, const std::string& attempt) {
  // `attempt` brings its own space, so leaving it empty gives no double one. An attempt text
  // "Second try." would stand between the failure message and the advice.
  return std::string(kUpdateFailed) + " " + (attempt.empty() ? "" : attempt + " ") +
         AdviceText(ConditionAfterFailure(outcome), outcome.toRestore, front);
}
