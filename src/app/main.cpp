#include "app/HelpCommands.h"
#include "app/ProcedureEvents.h"
#include "app/ProgramFiles.h"
#include "app/ProgramOptions.h"
#include "app/WindowSystemOptions.h"
#include "app/frm1.h"
#include "core/SystemClock.h"
#include "journal/SqliteJournal.h"
#include "link/NetworkLibrary.h"
#include "simulation/SimulatedUnit.h"
#include "updater_version.h"

#include <QApplication>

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

  NetworkLibrary library(config);
  SystemClock clock;
  // Opened when the first unit is linked; without it no unit is changed.
  SqliteJournal journal(JournalFolder(options.simulate), options.filesFolder);
  frm1 window(library, clock, helpFolder);
  window.procedureContext().journal = &journal;
  window.procedureContext().imageFolder = config.fileFolder;
  if (simulated) window.markSimulated();
  ProcedureEvents events(window.procedureContext(), window.helpFolder());
  window.setEvents(&events);
  window.show();
  return app.exec();
}
