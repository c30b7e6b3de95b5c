// The window put together as the program does it, with the shop's database of
// $UPDATER_HISTORY_DB and the journal of $XDG_DATA_HOME, offscreen, on the network library and
// a simulated unit inside this process (locked, with a user identification), reached under the
// factory default address. It links the unit and runs the whole update, as an operator would,
// while a thread of its own posts an event to the window's thread every 50 ms and measures how
// long each one waits. Prints
//
//   shown after N ms                    from main() until the window is shown and its event
//                                       loop answers (the journal opened the shop's outbox)
//   link: longest wait N ms             Find Server and Select and Create Link (identification,
//                                       which looks for the shop's open records)
//   update: longest wait N ms, N events Prgm  Flash to the end
//   progress: <the Progress Window's last line>
//
// Exit code 0 when the update ended in the success lines.
#include "MessageBoxAnswerer.h"
#include "PostedEventDelays.h"
#include "WindowButtons.h"
#include "app/ProcedureEvents.h"
#include "app/frm1.h"
#include "core/SystemClock.h"
#include "journal/JournalFiles.h"
#include "journal/ShopHistory.h"
#include "journal/SqliteJournal.h"
#include "link/NetworkLibrary.h"
#include "simulation/SimulatedUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {
using SteadyClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPostPeriod{50};

long long MsSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

void Report(const char* what, PostedEventDelays& delays) {
  delays.stop();
  std::printf("%s: longest wait %lld ms, %d events\n", what,
              static_cast<long long>(delays.longest().count()), delays.handled());
  std::fflush(stdout);
}
// Find Server, Select and Create Link, then Prgm  Flash confirmed, without the web pages;
// true when the update ended in the success lines.
bool LinkAndUpdate(frm1& window) {
  MessageBoxAnswerer answerer;
  {
    PostedEventDelays delays(kPostPeriod);
    if (!Press(window, "cmdFindSrvrs") || !Press(window, "cmdLink")) return false;
    Report("link", delays);
  }
  answerer.answers = {QMessageBox::Ok, QMessageBox::No};
  {
    PostedEventDelays delays(kPostPeriod);
    if (!Press(window, "cmdLdFlash")) return false;
    Report("update", delays);
  }
  const QString progress = window.findChild<QPlainTextEdit*>("txtResults")->toPlainText();
  std::printf("progress: %s\n", progress.section(QLatin1Char('\n'), -1).toUtf8().constData());
  return progress.endsWith(QStringLiteral("You may now exit this program."));
}
}  // namespace

int main(int argc, char** argv) {
  const SteadyClock::time_point started = SteadyClock::now();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  sim::UnitSettings settings;
  settings.locked = true;
  settings.userIdn = "Line 3";
  settings.rebootSilentMs = 500;
  SimulatedUnit simulated(settings);
  std::string error;
  if (!simulated.start(error)) {
    std::fprintf(stderr, "the simulated unit could not start: %s\n", error.c_str());
    return 2;
  }
  vxi11::Config config;
  config.fileFolder = UNIT_FILES_FOLDER;
  NetworkLibrary library(simulated.libraryConfig(config));
  SystemClock clock;

  // As the program does it: the journal opens with the event loop and starts the shop's outbox.
  std::string problem;
  const std::unique_ptr<ShopHistory> shop = MakeShopHistory(ShopAddressSetting({}), problem);
  if (!shop) {
    std::fprintf(stderr, "UPDATER_HISTORY_DB: %s\n", problem.empty() ? "not set" : problem.c_str());
    return 2;
  }
  SqliteJournal journal(JournalFolder(false), UNIT_FILES_FOLDER);
  journal.setShop(shop.get());
  QTimer::singleShot(0, &app, [&journal] {
    std::string ignored;  // a journal that cannot open is told at the first hold
    journal.open(ignored);
  });
  frm1 window(library, clock, QStringLiteral("/nonexistent"));
  window.session().journal = &journal;
  window.session().imageFolder = UNIT_FILES_FOLDER;
  shop->setNotice([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  ProcedureEvents events(window.session(), window.helpFolder());
  window.setEvents(&events);
  window.show();
  bool answered = false;
  QTimer::singleShot(0, &app, [&] {
    std::printf("shown after %lld ms\n", MsSince(started));
    std::fflush(stdout);
    answered = true;
  });
  while (!answered) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

  return LinkAndUpdate(window) ? 0 : 1;
}
