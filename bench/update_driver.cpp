// The whole update as an operator runs it: the real window offscreen, the network library, the
// real clock and a simulated unit on loopback under the factory default address. Prints the
// waits the sequence asks for, the wall time and the process CPU time, and whether the wall
// time stays within 1 s of the waits and the CPU time under 2 % of the wall time. With
// BENCH_JOURNAL_FOLDER set, the update keeps its journal there, and the time spent in the
// journal's calls is shown against its budget of 50 ms; with UPDATER_HISTORY_DB as well, the
// journal copies to that shop's database. With BENCH_THROUGH_HOST=1 the update goes through
// the maker's library's path instead: the 32-bit host under wine with our stand-in VXI-11.dll,
// which must then stay within 0.5 s of the waits.
#include "app/ProcedureEvents.h"
#include "app/frm1.h"
#include "core/SystemClock.h"
#include "core/SystemConstants.h"
#include "journal/ShopHistory.h"
#include "journal/SqliteJournal.h"
#include "link/DllHostLibrary.h"
#include "link/NetworkLibrary.h"
#include "sim/UnitSimulator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

namespace {

// The real clock, adding up every wait asked of it.
class SummingClock : public Clock {
 public:
  void pause(double seconds) override {
    requested += seconds;
    real_.pause(seconds);
  }
  std::string dateText() override { return real_.dateText(); }
  double requested = 0;

 private:
  SystemClock real_;
};

// Answers each message box as it is shown, with the next queued button. Driven by the box's
// show event, not by polling, so that it costs nothing while the sequence waits.
class BoxAnswerer : public QObject {
 public:
  std::deque<QMessageBox::StandardButton> answers;
  QStringList titles;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        titles << box->windowTitle();
        QMessageBox::StandardButton answer = QMessageBox::Cancel;
        if (!answers.empty()) {
          answer = answers.front();
          answers.pop_front();
        }
        QTimer::singleShot(0, box, [box, answer] {
          QAbstractButton* button = box->button(answer);
          if (!button) button = box->button(QMessageBox::Ok);
          if (button) button->click();
        });
      }
    }
    return false;
  }
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The journal, timing every call the update makes of it.
class TimedJournal : public UpdateJournal {
  // Runs `call`, adding its time to the sum.
  template <typename Call>
  auto timed(Call call) const -> decltype(call()) {
    struct AddTime {
      const TimedJournal& self;
      std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
      ~AddTime() {
        self.seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++self.calls;
      }
    } add{*this};
    return call();
  }

 public:
  explicit TimedJournal(UpdateJournal& journal) : journal_(journal) {}
  mutable double seconds = 0;
  mutable int calls = 0;
  double lookSeconds = 0;  // of `seconds`: identification's look for unfinished records

  bool hold(const UnitFacts& facts, std::string& problem) override {
    return timed([&] { return journal_.hold(facts, problem); });
  }
  std::vector<UnfinishedUpdate> unfinished() override {
    const double before = seconds;
    std::vector<UnfinishedUpdate> records = timed([&] { return journal_.unfinished(); });
    lookSeconds += seconds - before;
    return records;
  }
  bool resume(const std::string& id, std::string& problem) override {
    return timed([&] { return journal_.resume(id, problem); });
  }
  bool closeUnfinished(const std::string& id, const std::string& reason,
                       std::string& problem) override {
    return timed([&] { return journal_.closeUnfinished(id, reason, problem); });
  }
  std::optional<JournalRecord> runRecord() const override {
    return timed([&] { return journal_.runRecord(); });
  }
  std::string failedWrite() const override {
    return timed([&] { return journal_.failedWrite(); });
  }
  void close(const RecordEnd& end) override {
    timed([&] { journal_.close(end); });
  }
  void released(const RecordRelease& release) override {
    timed([&] { journal_.released(release); });
  }
  void readAfter(const UnitFacts& facts) override {
    timed([&] { journal_.readAfter(facts); });
  }
  void stepStarted(UpdateStep step) override {
    timed([&] { journal_.stepStarted(step); });
  }
  void stepEnded(UpdateStep step, const StepOutcome& outcome) override {
    timed([&] { journal_.stepEnded(step, outcome); });
  }

 private:
  UpdateJournal& journal_;
};

bool Press(frm1& window, const char* name) {
  auto* button = window.findChild<QAbstractButton*>(name);
  if (!button || !button->isEnabled()) {
    std::fprintf(stderr, "button %s is missing or disabled\n", name);
    return false;
  }
  button->click();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const char* silent = std::getenv("BENCH_REBOOT_SILENT_MS");
  const char* journalFolder = std::getenv("BENCH_JOURNAL_FOLDER");

  sim::UnitConfig unitConfig;
  unitConfig.bindAddress = "127.0.0.1";
  unitConfig.portmapperPort = 0;
  unitConfig.rebootSilentMs = silent ? std::atoi(silent) : 2000;
  sim::UnitSimulator unit(unitConfig);
  if (!unit.start()) {
    std::fprintf(stderr, "simulated unit: %s\n", unit.lastError().c_str());
    return 1;
  }

  // The program's own library settings, with a route to the unit as the program's
  // simulation mode has it.
  vxi11::Config config;
  vxi11::Route route;
  route.addressText = kFactoryDefaultAddress;
  route.host = unit.bindAddress();
  route.portmapperPort = unit.portmapperPort();
  config.routes = {route};
  config.fileFolder = UNIT_FILES_FOLDER;
  NetworkLibrary library(config);
  // The stand-in reaches the unit by the same route, and reads the images where it works.
  std::unique_ptr<DllHostLibrary> host;
  const bool throughHost = std::getenv("BENCH_THROUGH_HOST") != nullptr;
#ifdef DLLHOST_DIR
  if (throughHost) {
    const std::string routeSetting = std::string(kFactoryDefaultAddress) + "=" + route.host + ":" +
                                     std::to_string(route.portmapperPort);
    setenv("STANDIN_VXI11_ROUTE", routeSetting.c_str(), 1);
    setenv("UPDATER_DLL_HOST", DLLHOST_DIR "/vxi11-dll-host.exe", 0);
    DllHostCommand command;
    std::string problem;
    if (!FindDllHost(DLLHOST_DIR "/stand-in/VXI-11.dll", UNIT_FILES_FOLDER, command, problem) ||
        !(host = DllHostLibrary::Start(std::move(command), problem))) {
      std::fprintf(stderr, "the stand-in through its host: %s\n", problem.c_str());
      return 1;
    }
  }
#else
  if (throughHost) {
    std::fprintf(stderr, "built without the 32-bit host and stand-in (UPDATER_DLLHOST)\n");
    return 1;
  }
#endif
  InterfaceLibrary& used = host ? static_cast<InterfaceLibrary&>(*host) : library;

  SummingClock clock;
  frm1 window(used, clock, QStringLiteral("/nonexistent"));
  // With UPDATER_HISTORY_DB, the journal copies to that shop's database, as the program does.
  std::string shopProblem;
  const std::unique_ptr<ShopHistory> shop = MakeShopHistory(ShopAddressSetting({}), shopProblem);
  if (!shopProblem.empty()) std::fprintf(stderr, "UPDATER_HISTORY_DB: %s\n", shopProblem.c_str());
  if (shop)
    shop->setNotice([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  std::unique_ptr<SqliteJournal> journal;
  std::unique_ptr<TimedJournal> timedJournal;
  double journalMadeMs = 0;
  if (journalFolder != nullptr) {
    // A bench has its journal from its first update on: it is made before, and timed apart.
    const auto making = std::chrono::steady_clock::now();
    {
      SqliteJournal first(journalFolder, std::string());
      std::string problem;
      if (!first.open(problem)) std::fprintf(stderr, "journal: %s\n", problem.c_str());
    }
    journalMadeMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - making)
            .count();
    journal = std::make_unique<SqliteJournal>(journalFolder, UNIT_FILES_FOLDER);
    // As the program does it: opened at the start with a shop, else at its first use.
    if (shop) {
      journal->setShop(shop.get());
      std::string problem;
      if (!journal->open(problem)) std::fprintf(stderr, "journal: %s\n", problem.c_str());
    }
    timedJournal = std::make_unique<TimedJournal>(*journal);
    window.session().journal = timedJournal.get();
  }
  window.session().imageFolder = UNIT_FILES_FOLDER;
  ProcedureEvents events(window.session(), window.helpFolder());
  window.setEvents(&events);
  window.show();
  BoxAnswerer answerer;
  app.installEventFilter(&answerer);
  QApplication::processEvents();

  using Steady = std::chrono::steady_clock;
  const double cpuStart = CpuSeconds();
  const Steady::time_point start = Steady::now();
  double findSeconds = 0;
  bool ok = Press(window, "cmdFindSrvrs");
  findSeconds = std::chrono::duration<double>(Steady::now() - start).count();
  ok = ok && window.findChild<QComboBox*>("combSrvrs")->currentText() == kFactoryDefaultAddress &&
       Press(window, "cmdLink");
  answerer.answers = {QMessageBox::Ok, QMessageBox::Yes};
  ok = ok && Press(window, "cmdLdFlash");
  const double wall = std::chrono::duration<double>(Steady::now() - start).count();
  const double cpu = CpuSeconds() - cpuStart;

  // What the window shows, as the operator reads it.
  const QString progress = window.findChild<QPlainTextEdit*>("txtResults")->toPlainText();
  ok = ok && progress.startsWith(QStringLiteral("The unit has been reprogrammed")) &&
       unit.snapshot().saved.revision == "00.07";
  std::printf("update %s: %s\n", ok ? "succeeded" : "FAILED",
              progress.split(QLatin1Char('\n')).first().toUtf8().constData());
  if (!ok) {
    std::printf("error line: %s\n",
                window.findChild<QLineEdit*>("txtError")->text().toUtf8().constData());
  }

  const double over = wall - clock.requested;
  const double cpuShare = 100.0 * cpu / wall;
  std::printf("reboot silent time      %d ms\n", unitConfig.rebootSilentMs);
  std::printf("sum of required waits   %.3f s\n", clock.requested);
  std::printf("wall time               %.3f s (Find Server %.3f s)\n", wall, findSeconds);
  const double target = throughHost ? 0.5 : 1.0;
  std::printf("wall - waits            %.3f s  target <= %.1f s%s: %s\n", over, target,
              throughHost ? " (through the host, wine)" : "", over <= target ? "met" : "NOT met");
  std::printf("process CPU time        %.3f s = %.2f %% of wall  target < 2 %%: %s\n", cpu,
              cpuShare, cpuShare < 2.0 ? "met" : "NOT met");
  if (timedJournal) {
    const double ms = timedJournal->seconds * 1000;
    std::printf("journal                 %.1f ms in %d calls  target <= 50 ms: %s\n", ms,
                timedJournal->calls, ms <= 50 ? "met" : "NOT met");
    std::printf("  (of which identification's look for unfinished records%s: %.1f ms)\n",
                shop ? ", with the shop's" : "", timedJournal->lookSeconds * 1000);
    std::printf("  (making the journal, once per bench, before: %.1f ms)\n", journalMadeMs);
  }

  window.close();
  host.reset();
  unit.stop();
  return ok ? 0 : 1;
}
