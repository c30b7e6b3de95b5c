#include "cli/RunLog.h"

#include "updater_version.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {
// Every byte is a valid Latin-1 character, so text from the unit converts whatever bytes it holds.
QString Text(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size()));
}

QJsonArray TextArray(const std::vector<std::string>& texts) {
  QJsonArray array;
  for (const std::string& text : texts) array.append(Text(text));
  return array;
}

QString TimeText(const QDateTime& time) {
  // With the offset from UTC, so that records from benches in other zones compare.
  if (!time.isValid()) return QString();
  // Converting to the time's own offset changes neither the instant nor the clock reading, but Qt
  // writes the offset out for such a time and leaves it out for a local one.
  return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// Null when there are no facts at all. A unit without a user identification gets an empty text
// here, unlike the null in the history command's JSON.
QJsonValue FactsJson(const std::optional<UnitFacts>& facts) {
  if (!facts) return QJsonValue::Null;
  return QJsonObject{{"identification", Text(facts->identification)},
                     {"serial_number", Text(facts->serialNumber)},
                     {"mac_address", Text(facts->macAddress)},
                     {"user_identification",
                      facts->hasUserIdentification ? Text(facts->userIdentification) : QString()},
                     {"locked", facts->locked}};
}

// The steady clock does not jump when the system time is set, so durations stay right.
RunLog::MonotonicMs SteadyMs() {
  return [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

}  // namespace

RunLog::RunLog(std::string command, std::string address, MonotonicMs now)
    : now_(now ? std::move(now) : SteadyMs()),
      command_(std::move(command)),
      address_(std::move(address)),
      start_(QDateTime::currentDateTime()) {
  // Elapsed times count from here.
  const std::int64_t origin = now_();
  now_ = [clock = std::move(now_), origin] { return clock() - origin; };
}

// A negative endMs marks a step as running; the pointer stays valid until steps_ grows.
RunLog::Step* RunLog::running() {
  return !steps_.empty() && steps_.back().endMs < 0 ? &steps_.back() : nullptr;
}

const RunLog::Step* RunLog::running() const {
  return !steps_.empty() && steps_.back().endMs < 0 ? &steps_.back() : nullptr;
}

void RunLog::stepStarted(UpdateStep step) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::int64_t now = now_();
  // A step that was never reported as ended is closed when the next one starts and keeps the "ok"
  // it was created with.
  if (Step* open = running()) open->endMs = now;
  // A step that failed without ending the update (the web pages) is marked as such.
  if (!steps_.empty() && steps_.back().outcome == "failed") steps_.back().outcome = "error";
  // The -1 marks the step as running, and "ok" holds unless stepEnded, end() or the next
  // stepStarted changes it.
  Step started{step, QDateTime::currentDateTime(), now, -1, "ok", {}};
  steps_.push_back(std::move(started));
}

void RunLog::stepEnded(UpdateStep step, const StepOutcome& outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  Step* open = running();
  // An end reported twice, or for a step that is not the running one, is ignored and leaves the
  // recorded times alone.
  if (open == nullptr || open->step != step) return;
  open->endMs = now_();
  open->outcome = outcome.succeeded ? "ok" : "failed";
}

int RunLog::runningStep() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Step* open = running();
  return open == nullptr ? 0 : StepNumber(open->step);
}

std::optional<UpdateStep> RunLog::lastStep() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (steps_.empty()) return std::nullopt;
  return steps_.back().step;
}

std::optional<double> RunLog::updateFraction() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (steps_.empty() || steps_.back().step == UpdateStep::Identification) return std::nullopt;
  const Step& last = steps_.back();
  double done = 1;
  if (last.endMs < 0) {
    const double expectedMs = DescribeStep(last.step).expectedSeconds * 1000;
    done = expectedMs > 0 ? std::min(1.0, (now_() - last.startMs) / expectedMs) : 1;
  }
  return ShareBefore(last.step) + StepShare(last.step) * done;
}

// Returns the number of the step the line was filed under, or 0 when no step has started.
int RunLog::addLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (steps_.empty()) {
    linesOutsideSteps_.push_back(line);
    return 0;
  }
  // A line between two steps closes the one before.
  steps_.back().lines.push_back(line);
  return StepNumber(steps_.back().step);
}

void RunLog::addError(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_.push_back({line, running() != nullptr ? steps_.size() - 1 : std::string::npos});
}

std::int64_t RunLog::elapsedMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_();
}

void RunLog::setBefore(const UnitFacts& facts) {
  std::lock_guard<std::mutex> lock(mutex_);
  before_ = facts;
}

void RunLog::setAfter(const std::optional<UnitFacts>& facts) {
  std::lock_guard<std::mutex> lock(mutex_);
  after_ = facts;
}

bool RunLog::beforeKnown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return before_.has_value();
}

// `runningOutcome` applies to a step that is still open; one that has ended keeps its own outcome.
// finish() and finishInterrupted() differ in this word alone.
void RunLog::end(const std::string& result, int exitCode, const std::string& runningOutcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Step* open = running()) {
    open->endMs = now_();
    open->outcome = runningOutcome;
  }
  end_ = QDateTime::currentDateTime();
  result_ = result;
  exitCode_ = exitCode;
}

void RunLog::finish(const std::string& result, int exitCode) {
  end(result, exitCode, "failed");
}

void RunLog::finishInterrupted(const std::string& result, int exitCode) {
  end(result, exitCode, "interrupted");
}

void RunLog::setRecordId(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  recordId_ = id;
}

QJsonObject RunLog::report() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> errors;
  std::vector<std::string> madeGood;
  for (const ErrorLine& error : errors_) {
    const bool overcome = error.step < steps_.size() && steps_[error.step].endMs >= 0 &&
                          steps_[error.step].outcome == "ok";
    (overcome ? madeGood : errors).push_back(error.line);
  }
  QJsonArray steps;
  for (const Step& step : steps_) {
    steps.append(QJsonObject{
        {"number", StepNumber(step.step)},
        {"name", QString::fromLatin1(StepName(step.step))},
        {"start", TimeText(step.start)},
        {"duration_s",
         step.endMs < 0 ? QJsonValue::Null : QJsonValue((step.endMs - step.startMs) / 1000.0)},
        {"outcome", Text(step.outcome)},
        {"lines", TextArray(step.lines)}});
  }
  return QJsonObject{{"version", QLatin1String(kUpdaterVersion)},
                     {"command", Text(command_)},
                     {"address", Text(address_)},
                     {"start", TimeText(start_)},
                     {"end", TimeText(end_)},
                     {"steps", steps},
                     {"lines", TextArray(linesOutsideSteps_)},
                     {"errors", TextArray(errors)},
                     {"errors_made_good", TextArray(madeGood)},
                     {"record", recordId_.empty() ? QJsonValue::Null : QJsonValue(Text(recordId_))},
                     {"before", FactsJson(before_)},
                     {"after", FactsJson(after_)},
                     {"result", Text(result_)},
                     {"exit_code", exitCode_}};
}

// Needs neither end() nor known facts: the current time stands in for a missing end, and missing
// facts become empty texts. The compact form has no line breaks, so each record is one line and
// can be appended to a file.
QByteArray RunLog::historyLine() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const UnitFacts before = before_.value_or(UnitFacts());
  const QJsonObject line{{"time", TimeText(end_.isValid() ? end_ : QDateTime::currentDateTime())},
                         {"address", Text(address_)},
                         {"serial_number", Text(before.serialNumber)},
                         {"mac_address", Text(before.macAddress)},
                         {"old_identification", Text(before.identification)},
                         {"new_identification", after_ ? Text(after_->identification) : QString()},
                         {"result", Text(result_)}};
  return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}
