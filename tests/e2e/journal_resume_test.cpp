// A cut update finished through the real window, the network library and a simulated unit,
// with the journal on a real file: the window offers the unfinished update when the unit is
// linked again, and Yes ends in the success lines with the unit's values back.
#include "FakeJournal.h"
#include "LabelAnswerer.h"
#include "ScaledClock.h"
#include "UpdateOnSimulatedUnit.h"
#include "journal/SqliteJournal.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr double kWaitScale = 0.05;
constexpr double kRebootWaitSeconds = 10.0;
constexpr int kOutOfResources = 9;

const QStringList kSuccessLines{"The unit has been reprogrammed and ",
                                "the IDN string has been updated and verified.",
                                "You may now exit this program."};

// The scaled clock, which also tells the test when the update waits for the unit to reboot.
class RebootWatchingClock : public Clock {
 public:
  std::function<void()> atRebootWait;

  void pause(double seconds) override {
    if (seconds == kRebootWaitSeconds && atRebootWait) atRebootWait();
    clock_.pause(seconds);
  }
  std::string dateText() override { return clock_.dateText(); }

 private:
  ScaledClock clock_{kWaitScale};
};

// Picks a row of the window's list of unfinished updates once it is shown.
class ListAnswerer : public QObject {
 public:
  // `button`: the dialog's button pressed once the row is picked; OK when none is named.
  explicit ListAnswerer(int row, QString button = {}) : row_(row), button_(std::move(button)) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
    timer_.start();
  }
  QStringList rows;

 private:
  void answer() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != QLatin1String("choiceDialog")) return;
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("choiceList"));
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    list->setCurrentRow(row_);
    if (!button_.isEmpty()) {
      dialog->findChild<QPushButton*>(button_)->click();
      return;
    }
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }
  int row_;
  QString button_;
  QTimer timer_;
};

sim::UnitState LockedUnit(const std::string& serial) {
  sim::UnitState state;
  state.calLocked = true;
  state.userIdn = "Line 3";
  state.serial = serial;
  return state;
}

// The unit as the first reboot left it: the new firmware, blank, with the factory MAC address.
sim::UnitState BlankUnitOnTheNewFirmware() {
  sim::UnitState state;
  state.revision = "00.07";
  state.firmwareDate = "180831";
  state.serial = "";
  state.mac = "00-0D-3F-00-00-01";
  return state;
}

class JournalResume : public UpdateOnSimulatedUnit {
 protected:
  void startWithJournal(const sim::UnitState& state) {
    startUp(state, clock);
    journal = std::make_unique<SqliteJournal>(dir.path().toStdString(), std::string());
    window->session().journal = journal.get();
  }
  void link() {
    press("cmdFindSrvrs");
    press("cmdLink");
  }
  // An update cut in its first reboot, left in the journal as a killed program leaves it.
  void leaveCutUpdate(const std::string& serial) {
    SqliteJournal cut(dir.path().toStdString(), std::string());
    UnitFacts facts;
    facts.identification = "Vantrel Electronics, 6210, " + serial + ", Rev 00.06 Ver 18.03.15";
    facts.serialNumber = serial;
    facts.macAddress = "00-0D-3F-12-34-" + serial.substr(0, 2);
    facts.hasUserIdentification = true;
    facts.userIdentification = "Line " + serial.substr(0, 1);
    facts.locked = true;
    std::string problem;
    ASSERT_TRUE(cut.hold(facts, problem)) << problem;
    cut.stepStarted(UpdateStep::RebootAndRelink);
  }
  std::vector<HistoryEntry> history() {
    std::vector<HistoryEntry> entries;
    std::string problem;
    EXPECT_TRUE(ReadJournalHistory(dir.path().toStdString(), std::nullopt, entries, problem))
        << problem;
    return entries;
  }

  QTemporaryDir dir;
  RebootWatchingClock clock;
  std::unique_ptr<SqliteJournal> journal;
  LabelAnswerer label;
};

TEST_F(JournalResume, UnitThatCameBackTooLateIsFinishedWhenLinkedAgain) {
  const sim::UnitState before = LockedUnit("7654321");
  startWithJournal(before);
  // The unit reboots onto the new firmware but takes no link until the update gave up.
  clock.atRebootWait = [this] { unit->failOperation(sim::Operation::CreateLink, kOutOfResources); };
  findAndLink();
  programFlash(QMessageBox::No);
  ASSERT_TRUE(progress().contains(QStringLiteral("Unable to relink with the UUT 6")))
      << progress().toStdString();
  EXPECT_TRUE(progress().contains(
      QStringLiteral("Press Select and Create Link to finish the update from the journal.")))
      << progress().toStdString();
  EXPECT_EQ(unit->snapshot().saved.serial, "");

  clock.atRebootWait = nullptr;
  unit->clearFaults();
  answerer.answers = {QMessageBox::Yes};
  label.typed = {QStringLiteral("7654321")};  // scanned from the unit's label
  link();

  ASSERT_EQ(label.questions.size(), 1);
  ASSERT_EQ(answerer.titles.last(), "Unfinished update");
  EXPECT_TRUE(answerer.texts.last().contains(QStringLiteral("Serial number: 7654321")));
  EXPECT_TRUE(answerer.texts.last().contains(QStringLiteral("in step 7 (reboot and relink)")));
  EXPECT_EQ(lines(progress()), kSuccessLines) << errorLine().toStdString();
  const sim::UnitSnapshot after = unit->snapshot();
  EXPECT_EQ(after.saved.revision, "00.07");
  EXPECT_EQ(after.saved.serial, before.serial);
  EXPECT_EQ(after.saved.mac, before.mac);
  EXPECT_EQ(after.saved.userIdn, before.userIdn);
  EXPECT_TRUE(after.saved.calLocked);
  const std::vector<HistoryEntry> entries = history();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries.front().finished);
  EXPECT_EQ(entries.front().result, "updated and verified");
}

// Two cut updates of the unit on the label (and one of another unit, never offered to it).
TEST_F(JournalResume, SeveralUnfinishedUpdatesOfTheLabelsUnitAreChosenFromAList) {
  leaveCutUpdate("7654321");
  leaveCutUpdate("1234567");
  leaveCutUpdate("7654321");
  startWithJournal(BlankUnitOnTheNewFirmware());
  ListAnswerer chooser(1);  // the older one
  label.typed = {QStringLiteral("7654321")};
  link();

  ASSERT_EQ(chooser.rows.size(), 2);
  EXPECT_TRUE(chooser.rows[0].contains(QStringLiteral("serial 7654321")));
  EXPECT_TRUE(chooser.rows[1].contains(QStringLiteral("serial 7654321")));
  EXPECT_EQ(lines(progress()), kSuccessLines) << errorLine().toStdString();
  const sim::UnitSnapshot after = unit->snapshot();
  EXPECT_EQ(after.saved.serial, "7654321");
  EXPECT_EQ(after.saved.mac, "00-0D-3F-12-34-76");
  EXPECT_EQ(after.saved.userIdn, "Line 7");
  EXPECT_TRUE(after.saved.calLocked);
}

// Without its label a blank unit gets nobody's values, and "Prgm  Flash" does not write its
// blank values over what the records may owe it.
TEST_F(JournalResume, BlankUnitWithoutItsLabelIsGivenNothing) {
  leaveCutUpdate("7654321");
  startWithJournal(BlankUnitOnTheNewFirmware());
  link();  // the label's question is cancelled
  ASSERT_EQ(label.questions.size(), 1);
  EXPECT_TRUE(answerer.titles.isEmpty()) << answerer.titles.join(", ").toStdString();

  answerer.answers = {QMessageBox::Yes, QMessageBox::Ok};  // same firmware; confirmed
  press("cmdLdFlash");
  EXPECT_TRUE(errorLine().startsWith(
      QStringLiteral("Unfinished updates in the journal may be this unit's")))
      << errorLine().toStdString();
  const sim::UnitSnapshot after = unit->snapshot();
  EXPECT_EQ(after.saved.serial, "");
  EXPECT_EQ(after.saved.mac, "00-0D-3F-00-00-01");
  EXPECT_EQ(journal->unfinished().size(), 1u);
}

// A record whose unit was scrapped is closed from the list, with the reason typed.
TEST_F(JournalResume, RecordIsClosedFromTheListWithoutFinishing) {
  leaveCutUpdate("7654321");
  leaveCutUpdate("7654321");
  startWithJournal(BlankUnitOnTheNewFirmware());
  ListAnswerer chooser(0, QStringLiteral("closeRecordButton"));
  label.typed = {QStringLiteral("7654321"), QStringLiteral("unit scrapped")};
  link();

  ASSERT_EQ(label.questions.size(), 2);
  EXPECT_EQ(journal->unfinished().size(), 1u);
  const std::vector<HistoryEntry> entries = history();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries.front().finished);
  EXPECT_EQ(entries.front().result, "closed without finishing: unit scrapped");
  EXPECT_EQ(unit->snapshot().saved.serial, "");
}

// Another bench runs the update of this unit now, and its first reboot left the unit blank: the
// window says so with that bench's name and start, asks nothing and does not offer "Prgm  Flash".
TEST_F(JournalResume, UnitBeingUpdatedOnAnotherBenchIsRefusedAtTheLink) {
  startUp(BlankUnitOnTheNewFirmware(), clock);
  FakeJournal journalWithShop;
  UnfinishedUpdate running;
  running.id = "rec-b";
  running.bench = "Bench B";
  running.startedAt = "2026-12-31 23:40";
  running.otherBench = true;
  running.underWay = true;
  running.facts.serialNumber = "7654321";
  running.facts.macAddress = "00-0D-3F-12-34-56";
  running.facts.locked = true;
  journalWithShop.records = {running};
  window->session().journal = &journalWithShop;
  link();

  const QString refusal = QStringLiteral(
      "The unit at 192.168.0.254 is being updated on bench Bench B (since 2026-12-31 23:40): one "
      "unit, one update. Let that update end there; should that program be cut, the update can be "
      "finished here afterwards.");
  EXPECT_EQ(errorLine(), refusal);
  EXPECT_EQ(progress(), refusal);
  EXPECT_FALSE(enabled("cmdLdFlash"));
  EXPECT_TRUE(label.questions.isEmpty());
  EXPECT_TRUE(answerer.titles.isEmpty()) << answerer.titles.join(", ").toStdString();
  EXPECT_EQ(unit->snapshot().saved.serial, "");
}

TEST_F(JournalResume, UnitWithAnotherSerialNumberIsNotOffered) {
  leaveCutUpdate("7654321");
  const sim::UnitState other = LockedUnit("1111111");
  startWithJournal(other);
  findAndLink();

  EXPECT_TRUE(answerer.titles.isEmpty()) << answerer.titles.join(", ").toStdString();
  EXPECT_EQ(lines(progress()).first(), "Current firmware dated  180315 needs updating.");
  EXPECT_EQ(unit->snapshot().saved.serial, "1111111");
  EXPECT_EQ(journal->unfinished().size(), 1u);
}

}  // namespace
