#include "cli/RunLog.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

namespace {
QString TimeText(const QDateTime& time) {
  // With the offset from UTC, so that records from benches in other zones compare.
  if (!time.isValid()) return QString();
  return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QJsonValue FactsJson(const UnitFacts& facts) {
  if (!facts.known) return QJsonValue::Null;
  return QJsonObject{{"identification", facts.identification},
                     {"serial_number", facts.serialNumber},
                     {"mac_address", facts.macAddress},
                     {"user_identification", facts.userIdentification},
                     {"locked", facts.locked}};
}
}  // namespace

RunLog::RunLog(QString command, QString address)
    : command_(std::move(command)),
      address_(std::move(address)),
      start_(QDateTime::currentDateTime()) {
  clock_.start();
}

void RunLog::closeStep(qint64 atMs) {
  if (!steps_.empty() && steps_.back().endMs < 0) steps_.back().endMs = atMs;
}

int RunLog::beginStep() {
  std::lock_guard<std::mutex> lock(mutex_);
  const qint64 now = clock_.elapsed();
  closeStep(now);
  Step step;
  step.number = static_cast<int>(steps_.size()) + 1;
  step.start = QDateTime::currentDateTime();
  step.startMs = now;
  steps_.push_back(step);
  return step.number;
}

void RunLog::addLine(const QString& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (steps_.empty()) return;
  Step& step = steps_.back();
  // A step is named by its first line that says something.
  if (step.name.isEmpty()) step.name = line;
  step.lines << line;
}

void RunLog::addError(const QString& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_ << line;
  if (!steps_.empty()) steps_.back().outcome = QStringLiteral("error");
}

int RunLog::currentStep() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(steps_.size());
}

QString RunLog::currentStepName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return steps_.empty() ? QString() : steps_.back().name;
}

qint64 RunLog::elapsedMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clock_.elapsed();
}

void RunLog::setBefore(const UnitFacts& facts) {
  std::lock_guard<std::mutex> lock(mutex_);
  before_ = facts;
}

void RunLog::setAfter(const UnitFacts& facts) {
  std::lock_guard<std::mutex> lock(mutex_);
  after_ = facts;
}

UnitFacts RunLog::before() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return before_;
}

void RunLog::finish(const QString& result, int exitCode, const QString& lastStepOutcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  closeStep(clock_.elapsed());
  if (!steps_.empty() && steps_.back().outcome == QLatin1String("ok"))
    steps_.back().outcome = lastStepOutcome;
  end_ = QDateTime::currentDateTime();
  result_ = result;
  exitCode_ = exitCode;
}

bool RunLog::finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return exitCode_ >= 0;
}

QJsonObject RunLog::report() const {
  std::lock_guard<std::mutex> lock(mutex_);
  QJsonArray steps;
  for (const Step& step : steps_) {
    steps.append(QJsonObject{
        {"number", step.number},
        {"name", step.name},
        {"start", TimeText(step.start)},
        {"duration_s",
         step.endMs < 0 ? QJsonValue::Null : QJsonValue((step.endMs - step.startMs) / 1000.0)},
        {"outcome", step.outcome},
        {"lines", QJsonArray::fromStringList(step.lines)}});
  }
  return QJsonObject{{"command", command_},
                     {"address", address_},
                     {"start", TimeText(start_)},
                     {"end", TimeText(end_)},
                     {"steps", steps},
                     {"errors", QJsonArray::fromStringList(errors_)},
                     {"before", FactsJson(before_)},
                     {"after", FactsJson(after_)},
                     {"result", result_},
                     {"exit_code", exitCode_}};
}

QByteArray RunLog::historyLine() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const QJsonObject line{{"time", TimeText(end_.isValid() ? end_ : QDateTime::currentDateTime())},
                         {"address", address_},
                         {"serial_number", before_.serialNumber},
                         {"mac_address", before_.macAddress},
                         {"old_identification", before_.identification},
                         {"new_identification", after_.known ? after_.identification : QString()},
                         {"result", result_}};
  return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}
