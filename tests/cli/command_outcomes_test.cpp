// The commands decide from the procedures' outcomes: what the procedures show may read
// anything without changing an exit code or a report.
#include "CommandHarness.h"

#include "cli/ExitCodes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

// Shows "line N" in place of every text the procedures show, titles and addresses included.
class RewritingPresenter : public Presenter {
 public:
  // Holds a plain reference and owns nothing, so the wrapped presenter must outlive this one.
  explicit RewritingPresenter(Presenter& shown) : shown_(shown) {}

  void startProgress(const std::string& line) override { shown_.startProgress(rewrite(line)); }
  void addProgressLine(const std::string& line) override { shown_.addProgressLine(rewrite(line)); }
  void showErrorLine(const std::string& line) override { shown_.showErrorLine(rewrite(line)); }
  void hideErrorLine() override { shown_.hideErrorLine(); }
  void startServerResponse(const std::string& line) override {
    shown_.startServerResponse(rewrite(line));
  }
  void addServerResponseLine(const std::string& line) override {
    shown_.addServerResponseLine(rewrite(line));
  }
  void clearServerList() override { shown_.clearServerList(); }
  void addServerEntry(const std::string& address) override {
    shown_.addServerEntry(rewrite(address));
  }
  void showSelectedServer(const std::string& address) override {
    shown_.showSelectedServer(rewrite(address));
  }
  void refresh(Box box) override { shown_.refresh(box); }
  void beep() override { shown_.beep(); }
  // The kind passes through untouched and the answer comes back as given, so only the wording of
  // the question differs from a plain run.
  bool decide(const Decision& decision) override {
    return shown_.decide({decision.kind, rewrite(decision.title), rewrite(decision.text)});
  }
  // The options keep their number and order, and only their words change. The index that comes
  // back therefore still points at the same option in the caller's own list.
  int choose(const Choice& choice) override {
    Choice rewritten{rewrite(choice.title), rewrite(choice.text), {}};
    for (const std::string& option : choice.options) rewritten.options.push_back(rewrite(option));
    return shown_.choose(rewritten);
  }
  WindowSurface* windowSurface() override { return shown_.windowSurface(); }

 private:
  std::string rewrite(const std::string&) { return "line " + std::to_string(++shown); }

  Presenter& shown_;
  int shown = 0;
};

// The report without what the procedures showed and without times.
QJsonObject ReportWithoutTexts(QJsonObject report) {
  // Two runs differ in their times, and the rewriting changes the shown lines. Both have to go
  // before two reports can be compared as a whole.
  for (const char* key : {"start", "end", "lines", "errors"}) report.remove(key);
  QJsonArray steps;
  // Qt hands out each array element as a copy, so the trimmed steps are collected in a new array
  // that then replaces the old one.
  for (const QJsonValue& value : report.value("steps").toArray()) {
    QJsonObject step = value.toObject();
    for (const char* key : {"start", "duration_s", "lines"}) step.remove(key);
    steps.append(step);
  }
  report["steps"] = steps;
  return report;
}

std::string Json(const QJsonObject& object) {
  return QJsonDocument(object).toJson().toStdString();
}

// The line of `text` that starts with `start`; empty when none does.
std::string LineStarting(const std::string& text, const std::string& start) {
  // With the text "a\nbc" and the start "b", the first pass ends at 1 and does not match; the
  // second begins at 2 and returns "bc". A last line without a newline ends at the text's size,
  // and the next position then lies past it and stops the loop.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (text.compare(at, start.size(), start) == 0) return text.substr(at, end - at);
    at = end + 1;
  }
  return std::string();
}

struct UpdateCase {
  const char* name;
  const char* refusedCommand;  // the unit refuses it with error 17; empty: none
  int exitCode;
  const char* result;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const UpdateCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandOutcomes : public ::testing::TestWithParam<UpdateCase> {
 protected:
  static HarnessSetup Setup(bool rewrite) {
    HarnessSetup setup;
    setup.unit.locked = true;
    setup.unit.userIdn = "Bench 4";
    setup.unit.serial = "7654321";
    setup.unit.rebootSilentMs = 300;
    // An empty string means that nothing is refused. The pointer is read here, so a case must give
    // "" and not null.
    if (*GetParam().refusedCommand != '\0')
      setup.unit.refusedCommands[GetParam().refusedCommand] = 17;
    setup.options.yes = true;
    setup.options.webPages = false;
    if (rewrite) {
      setup.decorate = [](Presenter& terminal) -> std::unique_ptr<Presenter> {
        return std::make_unique<RewritingPresenter>(terminal);
      };
    }
    return setup;
  }
};

// Each run gets a harness and a setup of its own, so nothing the first update did to its unit
// carries over to the second.
TEST_P(CommandOutcomes, RewordingEveryShownTextChangesNoOutcome) {
  CommandHarness plain(Setup(false));
  const CommandOutcome plainOutcome = plain.run(RunUpdateCommand);
  CommandHarness reworded(Setup(true));
  const CommandOutcome rewordedOutcome = reworded.run(RunUpdateCommand);

  // The plain run is held to the table's values first and the reworded run to the plain one, so
  // two runs that are wrong in the same way still fail.
  EXPECT_EQ(plainOutcome.exitCode, GetParam().exitCode) << plain.stderrText.text();
  EXPECT_EQ(plainOutcome.result, GetParam().result);
  EXPECT_EQ(rewordedOutcome.exitCode, plainOutcome.exitCode) << reworded.stderrText.text();
  EXPECT_EQ(rewordedOutcome.result, plainOutcome.result);
  EXPECT_EQ(Json(ReportWithoutTexts(reworded.log.report())),
            Json(ReportWithoutTexts(plain.log.report())));
  // The advice comes from the outcome, word for word.
  EXPECT_EQ(LineStarting(reworded.stderrText.text(), "error: The update failed"),
            LineStarting(plain.stderrText.text(), "error: The update failed"));
  // The rewording did take: no line of the procedures reached the record as it was.
  const QJsonValue linked("Link created to inst0");
  // The two checks need each other: the line's absence after rewording proves something only
  // because the plain run did record it.
  EXPECT_FALSE(reworded.log.report().value("lines").toArray().contains(linked));
  EXPECT_TRUE(plain.log.report().value("lines").toArray().contains(linked));
}

INSTANTIATE_TEST_SUITE_P(
    Updates, CommandOutcomes,
    ::testing::Values(UpdateCase{"Verified", "", kExitDone, "updated and verified"},
                      UpdateCase{"WriteBackRefused", "DIAG:SN", kExitFailed, "failed"}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

}  // namespace
