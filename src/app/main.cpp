#include "app/HelpCommands.h"
#include "app/ProcedureEvents.h"
#include "app/ProgramFiles.h"
#include "app/ProgramOptions.h"
#include "app/ShippedFonts.h"
#include "app/WindowSystemOptions.h"
#include "app/frm1.h"
#include "core/SystemClock.h"
#include "core/TerminalText.h"
#include "startup/ProgramSetup.h"
#include "startup/StartErrors.h"
#include "startup/UnitFiles.h"
#include "updater_version.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kProgram[] = "update6210";

QString HelpFolder() {
  return HelpFolderFromSetting(QStringLiteral(UPDATER_HELP_FOLDER),
                               QCoreApplication::applicationDirPath());
}

// The images' folder: the one named, the working folder, or the installed unit files' folder.
FilesFolderChoice FilesFolder(const StartOptions& start) {
  const QString installed = HelpFolderFromSetting(QStringLiteral(UPDATER_UNIT_FILES_FOLDER),
                                                  QCoreApplication::applicationDirPath());
  return ChooseFilesFolder(start.filesFolder, installed.toLocal8Bit().toStdString());
}

// Reads the command line and does what needs no window: help, version, the file check and
// usage errors end here, before the window system starts, so they need no display. Returns
// the exit code when the program ends here.
std::optional<int> RunWithoutWindow(int& argc, char** argv, ProgramOptions& options) {
  const QCoreApplication core(argc, argv);
  std::vector<std::string> arguments;
  for (const QString& argument : QCoreApplication::arguments())
    arguments.push_back(argument.toStdString());
  std::string problem;
  if (!ParseProgramOptions(WithoutWindowSystemOptions(arguments), options, problem))
    return ReportWrongUse(kProgram, problem);
  if (options.help) {
    std::fputs(ProgramHelpText(arguments.empty() ? std::string() : arguments.front()).c_str(),
               stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s %s\n", kProgram, kUpdaterVersion);
    return 0;
  }
  const FilesFolderChoice files = FilesFolder(options.start);
  if (!files.note.empty()) std::fprintf(stderr, "%s\n", files.note.c_str());
  options.start.filesFolder = files.folder;
  options.filesNote = files.note;
  if (options.checkFiles) {
    const QString folder = QString::fromLocal8Bit(files.folder.c_str());
    return ReportProgramFiles(ProgramFiles(folder, HelpFolder()), stdout) ? 0 : 1;
  }
  return std::nullopt;
}

// The window on the setup, until the operator ends it.
int RunWindow(QApplication& app, ProgramSetup& setup, const std::string& filesNote) {
  SystemClock clock;
  frm1 window(setup.library(), clock, HelpFolder());
  window.session().journal = &setup.journal();
  window.session().imageFolder = setup.imageFolder();
  // Where the unit files come from, when it is not the working folder.
  if (!filesNote.empty()) window.showStartNote(filesNote);
  if (const std::optional<std::uint16_t> port = setup.simulatedPortmapperPort()) {
    std::fprintf(stderr, "Simulated 6210 at 192.168.0.254 (127.0.0.1, portmapper port %u)\n",
                 static_cast<unsigned>(*port));
    window.markSimulated();
  }
  // The title names the maker's interface library when it is the one in use.
  const std::string library = setup.interfaceLibraryFile();
  if (!library.empty()) {
    std::fprintf(stderr, "Interface library: %s, %s\n", library.c_str(),
                 setup.interfaceLibraryHow().c_str());
    window.setWindowTitle(window.windowTitle() + QStringLiteral(" - ") +
                          QFileInfo(QString::fromStdString(library)).fileName());
  }
  setup.setLibraryNotice(
      [](const std::string& line) { std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str()); });
  if (setup.copiesToShop()) {
    // Opened at the start, which sends what an earlier run left waiting; a journal that does
    // not open now is tried again, and its problem shown, when the first unit is linked.
    QTimer::singleShot(0, &app, [&setup] {
      std::string problem;
      setup.openJournal(problem);
    });
    // The window's title says so while the shop's database does not answer, and once it was
    // found to answer on a connection that is not encrypted.
    const QString title = window.windowTitle();
    struct ShopTitle {
      bool unreachable = false;
      bool unencrypted = false;
    };
    const auto shown = std::make_shared<ShopTitle>();  // touched on the window's thread only
    const auto retitle = [&app, &window, title, shown](bool ShopTitle::*flag, bool on) {
      QMetaObject::invokeMethod(&app, [&window, title, shown, flag, on] {
        (*shown).*flag = on;
        window.setWindowTitle(
            title + (shown->unreachable   ? QStringLiteral(" - shop history not reachable")
                     : shown->unencrypted ? QStringLiteral(" - shop history not encrypted")
                                          : QString()));
      });
    };
    // The notices come from the shop's own thread: the title changes on the window's.
    setup.setShopNotice(
        [retitle](const std::string& line) {
          std::fprintf(stderr, "%s\n", TerminalTextOfUtf8(line).c_str());
          retitle(&ShopTitle::unreachable, true);
        },
        [retitle] { retitle(&ShopTitle::unreachable, false); });
    setup.setShopRemark([retitle](ShopRemarkKind kind, const std::string& line) {
      std::fprintf(stderr, "%s\n", TerminalTextOfUtf8(line).c_str());
      if (kind == ShopRemarkKind::Unencrypted) retitle(&ShopTitle::unencrypted, true);
    });
  }
  ProcedureEvents events(window.session(), window.helpFolder());
  window.setEvents(&events);
  window.show();
  return app.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  ProgramOptions options;
  if (const std::optional<int> ended = RunWithoutWindow(argc, argv, options)) return *ended;
  // Set up before the window system starts, so that a shop's database named wrongly is a
  // usage error told without a display.
  StartProblem problem;
  std::unique_ptr<ProgramSetup> setup = ProgramSetup::Build(options.start, problem);
  if (!setup) return ReportStartProblem(kProgram, problem);

  ChooseFontEngine();
  QApplication app(argc, argv);
  QApplication::setApplicationName(kProgram);
  LoadShippedFonts(QCoreApplication::applicationDirPath());
  const int exitCode = RunWindow(app, *setup, options.filesNote);
  // The journal closes its database while the application still runs.
  setup.reset();
  return exitCode;
}
