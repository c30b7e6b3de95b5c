#include "app/HelpCommands.h"
#include "app/ProcedureEvents.h"
#include "app/ProgramFiles.h"
#include "app/ProgramOptions.h"
#include "app/WindowSystemOptions.h"
#include "app/frm1.h"
#include "core/SystemClock.h"
#include "journal/ShopAddress.h"
#include "journal/ShopHistory.h"
#include "journal/SqliteJournal.h"
#include "link/NetworkLibrary.h"
#include "simulation/SimulatedUnit.h"
#include "updater_version.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

QString HelpFolder() {
  return HelpFolderFromSetting(QStringLiteral(UPDATER_HELP_FOLDER),
                               QCoreApplication::applicationDirPath());
}

// Reads the command line and does what needs no window: help, version, the file check and
// usage errors end here, before the window system starts, so they need no display. Returns
// the exit code when the program ends here.
std::optional<int> RunWithoutWindow(int& argc, char** argv, ProgramOptions& options) {
  const QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("update6210"));
  if (!ParseProgramOptions(WithoutWindowSystemOptions(QCoreApplication::arguments()), options))
    return 2;
  if (options.help) {
    std::fputs(qPrintable(ProgramHelpText()), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("update6210 %s\n", kUpdaterVersion);
    return 0;
  }
  if (options.checkFiles)
    return ReportProgramFiles(ProgramFiles(options.filesFolder, HelpFolder()), stdout) ? 0 : 1;
  // A shop's database that cannot be read is a usage error, told before any window too.
  const std::string shopSetting =
      options.simulate ? std::string() : ShopAddressSetting(options.historyDb.toStdString());
  ShopAddress shopAddress;
  std::string shopProblem;
  if (!shopSetting.empty() && !ReadShopAddress(shopSetting, shopAddress, shopProblem)) {
    std::fprintf(stderr, "--history-db: %s\n", shopProblem.c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  ProgramOptions options;
  if (const std::optional<int> ended = RunWithoutWindow(argc, argv, options)) return *ended;

  QApplication app(argc, argv);
  QApplication::setApplicationName("update6210");
  const QString helpFolder = HelpFolder();

  vxi11::Config config;
  config.fileFolder = options.filesFolder.toStdString();

  std::unique_ptr<SimulatedUnit> simulated;
  if (options.simulate) {
    simulated = std::make_unique<SimulatedUnit>(options.simulation);
    std::string error;
    if (!simulated->start(error)) {
      std::fprintf(stderr, "The simulated unit could not start: %s\n", error.c_str());
      return 1;
    }
    config = simulated->libraryConfig(config);
    std::fprintf(stderr, "Simulated 6210 at 192.168.0.254 (127.0.0.1, portmapper port %u)\n",
                 static_cast<unsigned>(simulated->portmapperPort()));
  }

  // The shop's copy of the journal; the simulated mode's records stay on the bench.
  std::string shopProblem;
  const std::unique_ptr<ShopHistory> shop = MakeShopHistory(
      options.simulate ? std::string() : ShopAddressSetting(options.historyDb.toStdString()),
      shopProblem);
  if (!shopProblem.empty()) {
    std::fprintf(stderr, "--history-db: %s\n", shopProblem.c_str());
    return 2;
  }

  NetworkLibrary library(config);
  SystemClock clock;
  // Opened when the first unit is linked; without it no unit is changed. With a shop's
  // database, opened at the start, which sends what an earlier run left waiting.
  SqliteJournal journal(JournalFolder(options.simulate), options.filesFolder.toStdString());
  journal.setShop(shop.get());
  if (shop) {
    QTimer::singleShot(0, &app, [&journal] {
      std::string problem;
      journal.open(problem);
    });
  }
  frm1 window(library, clock, helpFolder);
  window.procedureContext().journal = &journal;
  window.procedureContext().imageFolder = config.fileFolder;
  if (simulated) window.markSimulated();
  if (shop) {
    // The window's title says so while the shop's database does not answer. The notices come
    // from the shop's own thread: the title changes on the window's.
    const QString title = window.windowTitle();
    shop->setNotice(
        [&app, &window, title](const std::string& line) {
          std::fprintf(stderr, "%s\n", line.c_str());
          QMetaObject::invokeMethod(&app, [&window, title] {
            window.setWindowTitle(title + QStringLiteral(" - shop history not reachable"));
          });
        },
        [&app, &window, title] {
          QMetaObject::invokeMethod(&app, [&window, title] { window.setWindowTitle(title); });
        });
  }
  ProcedureEvents events(window.procedureContext(), window.helpFolder());
  window.setEvents(&events);
  window.show();
  return app.exec();
}
