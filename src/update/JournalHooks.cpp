#include "update/JournalHooks.h"

#include "core/SystemConstants.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryBuffers.h"
#include "link/StatusCode.h"
#include "update/FactRules.h"

namespace {
constexpr char kNoJournalError[] = "Update journal not available - the unit was not changed";
constexpr char kNoJournalLine[] = "The update journal could not be written:";
// Device_Flags of the core channel: END on the write, termination character set on the read.
constexpr std::int32_t kWriteEndFlag = 8;
constexpr std::int32_t kReadTermCharFlag = 128;
// A unit that does not know the query would otherwise hold identification for the library's
// whole read time-out; one that knows it answers at once.
constexpr std::int32_t kCalibrationDateTimeoutMs = 1000;
constexpr char kNoJournalAdvice[] =
    "Nothing was changed on the unit.  See the help page \"The update journal\".";

bool Hold(UpdateSession& u, std::string& problem) {
  return u.journal == nullptr || u.journal->hold(u.state.before, problem);
}
}  // namespace

bool HoldBeforeOpeningLock(UpdateSession& u, std::string& problem) {
  if (!u.state.before.locked) return true;
  return Hold(u, problem);
}

void ReadCalibrationDate(UpdateSession& u) {
  if (u.journal == nullptr) return;
  // The update writes today's date over it; the journal keeps the one the unit had. Asked for
  // the record only: a unit that refuses the query, or answers nothing, leaves it unknown, and
  // the operator sees nothing of it.
  std::string& date = u.state.before.calibrationDate;
  date.clear();
  const std::int32_t link = u.state.deviceLinkId;
  if (LowWord(u.lib.device_write(link, kWriteEndFlag, "CAL:DATE?\n")) != 0) return;
  std::string buffer = BlankBuffer(kReplyBufferLength);
  std::int32_t size = static_cast<std::int32_t>(buffer.size());
  if (LowWord(u.lib.device_read_within(link, kReadTermCharFlag, buffer, size, '\n',
                                       kCalibrationDateTimeoutMs)) != 0)
    return;
  u.traffic.sinceTick = true;
  std::string text = buffer.substr(0, buffer.find('\n'));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  // A reply that is no date is no date the record could keep.
  if (CalibrationDateProblem(text).empty()) date = text;
}

bool HoldBeforeUpdate(UpdateSession& u, std::string& problem) {
  return Hold(u, problem);
}

std::string ReportNoJournal(UpdateSession& u, const std::string& problem) {
  u.display.showError(kNoJournalError);
  u.display.setProgress(kNoJournalLine);
  u.display.addProgress(problem);
  u.display.addProgress(kNoJournalAdvice);
  u.display.refresh(Presenter::Box::Progress);
  return kNoJournalError;
}
