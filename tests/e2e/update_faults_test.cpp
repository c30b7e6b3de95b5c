// The update through the real window and the network library against a simulated unit that
// fails in one way per row: the window must never end in the success lines when something
// failed, the failure's error line must stay visible, and the unit must keep what could be kept.
#include "CliOnSimulatedUnit.h"
#include "ScaledClock.h"
#include "UpdateOnSimulatedUnit.h"
#include "update/ClosingAdvice.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>

namespace {

constexpr double kWaitScale = 0.05;
constexpr int kRefused = 17;  // the device error the unit answers a refused command with

const QStringList kSuccessLines{"The unit has been reprogrammed and ",
                                "the IDN string has been updated and verified.",
                                "You may now exit this program."};

using UnitChange = std::function<void(sim::UnitState&)>;
using Fault = std::function<void(sim::UnitSimulator&)>;

struct FaultRow {
  const char* name;
  UnitChange unit;       // the unit as it stands on the bench
  Fault atLink;          // set before "Select and Create Link"
  Fault beforeUpdate;    // set after identification, before "Prgm  Flash"
  bool identifies;       // identification enables "Prgm  Flash"
  bool webPages;         // the answer to the web page question
  bool succeeds;         // the window ends in the success lines
  QString errorLine;     // how the line left visible in the error box begins
  QString progressLine;  // a line the Progress Window holds at the end
  UnitChange lost;       // what the saved settings lack afterwards, from the unit's settings
  // A failed update's closing line: the unit's condition and how the line ends (the values to
  // restore); none when the update did not fail.
  std::optional<UnitCondition> closing = std::nullopt;
  QString closingEnd = {};
};

void PrintTo(const FaultRow& row, std::ostream* out) {
  *out << row.name;
}

void Nothing(sim::UnitSimulator&) {}
void Unchanged(sim::UnitState&) {}

Fault RefuseCommand(const char* header) {
  return [header](sim::UnitSimulator& unit) { unit.failCommand(header, kRefused); };
}

QString Refusal(const char* command) {
  return QStringLiteral("device Write Error 17 CmdStr$= ") + QLatin1String(command);
}

// A unit that is locked and holds a user identification, so that every write-back step runs.
void BenchUnit(sim::UnitState& s) {
  s.calLocked = true;
  s.userIdn = "Bench 4 gateway";
  s.serial = "7654321";
}

const FaultRow kRows[] = {
    {"UserIdentificationWithByteFC", [](sim::UnitState& s) { s.userIdn = "Pr\374fplatz 3"; },
     Nothing, Nothing, true, false, true, "", "You may now exit this program.", Unchanged},
    {"UserIdentificationWithQuestionMark", [](sim::UnitState& s) { s.userIdn = "Who? bench"; },
     Nothing, Nothing, true, false, true, "", "You may now exit this program.", Unchanged},
    {"MacAddressInLowerCase", [](sim::UnitState& s) { s.mac = "00-0d-3f-12-34-5a"; }, Nothing,
     Nothing, true, false, true, "", "You may now exit this program.", Unchanged},
    {"BlankSerialField",
     [](sim::UnitState& s) {
       s.serial = "";
       s.rawIdn = "Vantrel Electronics, 6210, , Rev 00.06 Ver 18.03.15";
     },
     Nothing, Nothing, true, false, true, "", "You may now exit this program.",
     [](sim::UnitState& s) { s.rawIdn.clear(); }},
    {"UserIdentificationUnreadable", BenchUnit, RefuseCommand("CAL:IDN?"), Nothing, false, false,
     false, Refusal("CAL:IDN?"), "Unable to update unit without its user identification",
     Unchanged},
    {"NoSerialField", [](sim::UnitState& s) { s.rawIdn = "Vantrel Electronics, 6210, 1234567"; },
     Nothing, Nothing, false, false, false, "No serial number field in the IDN string",
     "Unable to update unit without a serial number", Unchanged},
    {"RevisionRefused", BenchUnit, Nothing, RefuseCommand("DIAG:REV"), true, false, false,
     Refusal("DIAG:REV 00.07"), "Revision not restored - restore by hand: 00.07",
     // The new firmware brings its own revision text; only the write of it was refused.
     Unchanged, UnitCondition::ValuesNotRestored, "Revision: 00.07."},
    {"SerialNumberRefused", BenchUnit, Nothing, RefuseCommand("DIAG:SN"), true, false, false,
     Refusal("DIAG:SN 7654321"), "Serial number not restored - restore by hand: 7654321",
     [](sim::UnitState& s) { s.serial.clear(); }, UnitCondition::ValuesNotRestored,
     "Serial number: 7654321."},
    {"MacAddressRefused", BenchUnit, Nothing,
     [](sim::UnitSimulator& unit) { unit.failOperation(sim::Operation::SetMac, kRefused); }, true,
     false, false, "Device MAC address write Error 17",
     "MAC address not restored - restore by hand: 00-0D-3F-12-34-56",
     [](sim::UnitState& s) { s.mac = "00-0D-3F-00-00-01"; }, UnitCondition::ValuesNotRestored,
     "MAC address: 00-0D-3F-12-34-56."},
    {"UserIdentificationRefused", BenchUnit, Nothing, RefuseCommand("CAL:IDN"), true, false, false,
     Refusal("CAL:IDN Bench 4 gateway"),
     "User identification not restored - restore by hand: Bench 4 gateway",
     [](sim::UnitState& s) { s.userIdn.clear(); }, UnitCondition::ValuesNotRestored,
     "User identification: Bench 4 gateway."},
    {"CalibrationDateRefused", BenchUnit, Nothing, RefuseCommand("CAL:DATE"), true, false, false,
     Refusal("CAL:DATE "), "Calibration date not restored - restore by hand: ", Unchanged,
     UnitCondition::ValuesNotRestored, ""},
    {"LockRefused", BenchUnit, Nothing, RefuseCommand("CAL:LOCK"), true, false, false,
     Refusal("CAL:LOCK 1"), "Calibration lock not restored - lock the unit by hand",
     [](sim::UnitState& s) { s.calLocked = false; }, UnitCondition::ValuesNotRestored,
     "Calibration lock: locked."},
    // The lock's state unknown: identification ends before anything is written.
    {"LockStateUnreadable", BenchUnit, RefuseCommand("CAL:LOCK?"), Nothing, false, false, false,
     Refusal("CAL:LOCK?"), "Unable to update unit without its calibration lock state", Unchanged},
    {"WebPagesRefused", BenchUnit, Nothing,
     [](sim::UnitSimulator& unit) { unit.failFlashArea(1000, 31); }, true, true, false,
     "Webservice flash save error 31 - Retry.",
     "The standard HTML pages were not loaded into flash.", Unchanged},
};

class UpdateFaults : public UpdateOnSimulatedUnit, public ::testing::WithParamInterface<FaultRow> {
 protected:
  ScaledClock clock{kWaitScale};

  // The window's last line says the update failed, and what the unit needs, naming the window's
  // buttons; the command line says the same in its own words of a unit that fails the same way.
  void ExpectClosingLine(const FaultRow& row, const QString& last) {
    const QString failed = QString::fromLatin1(kUpdateFailed) + " ";
    const QString advice = QString::fromStdString(AdviceText(*row.closing, {}, AdviceFor::Window));
    EXPECT_TRUE(last.startsWith(failed + advice)) << last.toStdString();
    EXPECT_TRUE(last.endsWith(row.closingEnd)) << last.toStdString();
    const std::string values = last.mid(failed.size() + advice.size()).toStdString();
    EXPECT_EQ(CommandLineAdvice(row), AdviceText(*row.closing, {}) + values);
  }

  // The advice of update6210-cli's last line, on a unit of its own set up as the row's.
  std::string CommandLineAdvice(const FaultRow& row) {
    sim::UnitConfig config;
    config.bindAddress = "127.0.0.1";
    config.portmapperPort = 0;
    config.rebootSilentMs = kRebootSilentMs;
    row.unit(config.state);
    sim::UnitSimulator other(config);
    if (!other.start()) return "the second unit did not start: " + other.lastError();
    row.atLink(other);
    CliOnSimulatedUnit cli(libraryConfig({{kFactoryDefaultAddress, &other}}), clock,
                           [&] { row.beforeUpdate(other); });
    cli.run();
    const std::string errors = cli.errors();
    const std::string start = "error: The update failed in step ";
    const std::size_t line = errors.find(start);
    if (line == std::string::npos) return "no advice in: " + errors;
    const std::size_t advice = errors.find(". ", line + start.size()) + 2;
    return errors.substr(advice, errors.find('\n', advice) - advice);
  }

  // The saved settings, field by field; the MAC address as an address, since the library
  // writes its letters in upper case.
  static void ExpectSaved(const sim::UnitState& saved, const sim::UnitState& expected) {
    EXPECT_EQ(saved.serial, expected.serial);
    EXPECT_EQ(QString::fromStdString(saved.mac).toUpper(),
              QString::fromStdString(expected.mac).toUpper());
    EXPECT_EQ(saved.userIdn, expected.userIdn);
    EXPECT_EQ(saved.calLocked, expected.calLocked);
    EXPECT_EQ(saved.rawIdn, expected.rawIdn);
  }
};

TEST_P(UpdateFaults, EndsAsTheUnitLeftIt) {
  const FaultRow& row = GetParam();
  sim::UnitState before;
  row.unit(before);
  startUp(before, clock);
  row.atLink(*unit);
  press("cmdFindSrvrs");
  ASSERT_EQ(serverBox(), kFactoryDefaultAddress) << progress().toStdString();
  press("cmdLink");
  ASSERT_EQ(enabled("cmdLdFlash"), row.identifies)
      << progress().toStdString() << " / " << errorLine().toStdString();

  if (row.identifies) {
    row.beforeUpdate(*unit);
    programFlash(row.webPages ? QMessageBox::Yes : QMessageBox::No);
  }

  const QStringList shown = lines(progress());
  if (row.succeeds) {
    EXPECT_EQ(shown.join(" | ").toStdString(), kSuccessLines.join(" | ").toStdString());
    // No error was shown at any time, not even one that a later step hid again.
    EXPECT_EQ(errorLine().toStdString(), "");
  } else {
    EXPECT_FALSE(progress().contains(kSuccessLines[0])) << progress().toStdString();
    EXPECT_FALSE(progress().contains(kSuccessLines[1])) << progress().toStdString();
    EXPECT_TRUE(errorVisible());
    EXPECT_TRUE(errorLine().startsWith(row.errorLine)) << errorLine().toStdString();
  }
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& line) {
    return line.startsWith(row.progressLine);
  })) << progress().toStdString();
  if (row.closing) {
    ExpectClosingLine(row, shown.last());
  } else {
    EXPECT_FALSE(progress().contains(kUpdateFailed)) << progress().toStdString();
  }

  const sim::UnitSnapshot after = unit->snapshot();
  if (!row.identifies) {
    // Nothing was written, and a lock opened for the identification was closed again.
    EXPECT_EQ(after.reboots, 0);
    ExpectSaved(after.saved, before);
    EXPECT_EQ(after.running.calLocked, before.calLocked);
    return;
  }
  sim::UnitState expected = before;
  row.lost(expected);
  ExpectSaved(after.saved, expected);
  EXPECT_EQ(after.saved.firmwareDate, "180831");
  EXPECT_EQ(after.saved.revision, "00.07");
  EXPECT_EQ(after.reboots, row.succeeds || row.webPages ? 2 : 1);
  // The calibration date in one form, whatever the desktop's locale; a refused one is not kept.
  const bool dateRefused = row.progressLine.startsWith("Calibration date");
  EXPECT_EQ(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$")
                .match(QString::fromStdString(after.saved.calDate))
                .hasMatch(),
            !dateRefused)
      << after.saved.calDate;
}

INSTANTIATE_TEST_SUITE_P(OneFaultEach, UpdateFaults, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FaultRow>& info) {
                           return std::string(info.param.name);
                         });

// After a failed identification the same unit is identified again on a new link, with its
// lock state as it was, and the update then runs to the end.
TEST_F(UpdateFaults, NewLinkAfterAFailedIdentificationIdentifiesAgain) {
  sim::UnitState before;
  BenchUnit(before);
  startUp(before, clock);
  unit->failOperation(sim::Operation::GetMac, kRefused);
  press("cmdFindSrvrs");
  press("cmdLink");
  ASSERT_FALSE(enabled("cmdLdFlash"));
  EXPECT_EQ(progress(), "Unable to update unit without a MAC Address");
  EXPECT_TRUE(unit->snapshot().running.calLocked);

  unit->clearFaults();
  press("cmdLink");
  ASSERT_TRUE(enabled("cmdLdFlash")) << progress().toStdString();
  programFlash(QMessageBox::No);

  EXPECT_EQ(lines(progress()), kSuccessLines) << errorLine().toStdString();
  EXPECT_TRUE(unit->snapshot().saved.calLocked);
}

}  // namespace
