#include "ConsoleOutput.h"
#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"
#include "cli/HistoryCommand.h"
#include "cli/InterruptGuard.h"
#include "cli/TerminalInput.h"
#include "cli/TerminalPresenter.h"
#include "cli/TerminalPrompt.h"
#include "cli/TerminalSteps.h"
#include "cli/TickingClock.h"
#include "core/OutputFile.h"
#include "core/SystemClock.h"
#include "link/KeepAlive.h"
#include "startup/ProgramSetup.h"
#include "startup/UnitFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kProgram[] = "update6210-cli";
static_assert(kExitWrongUse == kWrongUseExitCode && kExitFailed == kStartFailedExitCode,
              "the command line's exit codes are those of the start-up");

void PrintError(const QString& text) {
  std::fprintf(stderr, "%s: error: %s\n", kProgram,
               PlainTerminalUtf8(text.toUtf8().toStdString()).c_str());
}

std::string CommandName(CliOptions::Command command) {
  switch (command) {
    case CliOptions::Command::Find:
      return "find";
    case CliOptions::Command::Identify:
      return "identify";
    case CliOptions::Command::Update:
      return "update";
  }
  return std::string();
}

// What must hold before anything goes to the network; empty when it does.
QString UsageProblem(const CliOptions& options, bool terminal) {
  const bool update = options.command == CliOptions::Command::Update;
  if (update && !options.yes && !terminal)
    return QStringLiteral("no terminal to confirm the update on: give --yes to confirm it");
  if (update && !options.webPages && !terminal)
    return QStringLiteral(
        "no terminal to ask whether to reload the web pages: give --web-pages yes or no");
  const QString filesFolder = QString::fromStdString(options.start.filesFolder);
  if (!filesFolder.isEmpty() && !QFileInfo(filesFolder).isDir())
    return QStringLiteral("--files: no folder ") + filesFolder;
  for (const std::string& name : {options.jsonFile, options.historyFile}) {
    if (name.empty()) continue;
    const QString file = QString::fromStdString(name);
    const QFileInfo folder(QFileInfo(file).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
      return QStringLiteral("cannot write into the folder of ") + file;
    const std::string problem = OutputFileProblem(name);
    if (!problem.empty()) return QStringLiteral("cannot write ") + file + ": " + problem.c_str();
  }
  return QString();
}

bool WriteReport(const std::string& path, const RunLog& log, std::string& problem) {
  return WriteOutputFile(
      path, QJsonDocument(log.report()).toJson(QJsonDocument::Indented).toStdString(), problem);
}

bool AppendHistory(const std::string& path, const RunLog& log, std::string& problem) {
  return AppendToOutputFile(path, log.historyLine().toStdString(), problem);
}

// The report of every run, and a history line for every update that identified its unit.
void SaveRecords(const CliOptions& options, const RunLog& log) {
  const std::string& report = options.jsonFile;
  const std::string& history = options.historyFile;
  std::string problem;
  if (!report.empty() && !WriteReport(report, log, problem))
    PrintError(QStringLiteral("the report could not be written to ") +
               QString::fromStdString(report) + ": " + QString::fromStdString(problem));
  if (!history.empty() && options.command == CliOptions::Command::Update && log.beforeKnown() &&
      !AppendHistory(history, log, problem))
    PrintError(QStringLiteral("the history line could not be appended to ") +
               QString::fromStdString(history) + ": " + QString::fromStdString(problem));
}

// The images' folder: the one named, the working folder, or the installed unit files' folder
// beside the program's own.
FilesFolderChoice UnitFilesFolder(const std::string& named) {
  const QString installed =
      QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral(UPDATER_UNIT_FILES_FOLDER)));
  return ChooseFilesFolder(named, installed.toLocal8Bit().toStdString());
}

// Reads the command line; returns the exit code when the program must end before any run.
std::optional<int> ReadOptions(CliOptions& options, bool terminal) {
  std::vector<std::string> arguments;
  for (const QString& argument : QCoreApplication::arguments())
    arguments.push_back(argument.toStdString());
  std::string problem;
  std::string help;
  switch (ParseCliOptions(arguments, options, problem, help)) {
    case CliParse::Help:
      std::fputs(help.c_str(), stdout);
      return kExitDone;
    case CliParse::WrongUse:
      return ReportWrongUse(kProgram, problem);
    case CliParse::Run:
      break;
  }
  const QString error = UsageProblem(options, terminal);
  if (error.isEmpty()) return std::nullopt;
  PrintError(error);
  return kExitWrongUse;
}

CommandOutcome RunCommand(CliRun& run) {
  switch (run.options.command) {
    case CliOptions::Command::Find:
      return RunFindCommand(run);
    case CliOptions::Command::Identify:
      return RunIdentifyCommand(run);
    case CliOptions::Command::Update:
      return RunUpdateCommand(run);
  }
  return {kExitFailed, std::string()};
}

// Runs the command on the setup's library; the unit's facts and the run's record stay here.
int Run(const CliOptions& options, ProgramSetup& setup, bool terminal) {
  const bool update = options.command == CliOptions::Command::Update;
  TerminalOutput out(stdout, stderr, terminal && update);
  RunLog log(CommandName(options.command), options.address);
  Interruption interruption;
  TerminalInput input(STDIN_FILENO);
  TerminalPrompt prompt(STDIN_FILENO, interruption.wakeFd(),
                        std::chrono::milliseconds(kKeepAliveIntervalMs));
  prompt.setInput(&input);
  TerminalPresenter presenter(out, log, options, terminal ? &prompt : nullptr, interruption);
  TerminalSteps steps(log, out);
  SystemClock systemClock;
  TickingClock clock(systemClock, [&steps](double left) { steps.showBar(left); });
  UpdateSession u(presenter, setup.library(), clock);
  // Keys typed once the update runs are neither shown nor left for the shell. The journal's
  // record is open by then: the report names it, also when the run is cut.
  steps.setUpdateStarted([&input, &u, &log] {
    input.silence();
    if (u.journal == nullptr) return;
    if (const std::optional<JournalRecord> record = u.journal->runRecord())
      log.setRecordId(record->id);
  });
  u.observer = &steps;
  if (options.command != CliOptions::Command::Find) u.journal = &setup.journal();
  u.imageFolder = setup.imageFolder();
  // The command line sends no keep-alive of its own, but a question may wait for long.
  prompt.setTick([&u] { KeepAliveTick(u); });
  CliRun run{options, u,     out,   log, interruption, [&] { SaveRecords(options, log); },
             {},      false, &input};
  if (terminal) run.prompt = &prompt;

  // Ctrl+C in a run that links to the unit goes through the run, which leaves the unit as
  // "Exit" would until the update is confirmed.
  std::unique_ptr<InterruptGuard> guard;
  if (options.command != CliOptions::Command::Find)
    guard = std::make_unique<InterruptGuard>([&run](int) { return EndsRunOnInterrupt(run); },
                                             kExitFailed);
  const CommandOutcome outcome = RunCommand(run);
  guard.reset();
  input.restore();
  log.finish(outcome.result, outcome.exitCode);
  out.endBar();
  out.resultLine("Result: " + outcome.result);
  SaveRecords(options, log);
  return outcome.exitCode;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QLatin1String(kProgram));
  PrepareConsoleOutput();

  if (IsHistoryCommand(QCoreApplication::arguments()))
    return RunHistoryCommand(QCoreApplication::arguments());
  CliOptions options;
  // Questions, progress and the bar go to standard error; results to standard output, which
  // may go to a file meanwhile.
  const bool terminal = ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO);
  if (const std::optional<int> ended = ReadOptions(options, terminal)) return *ended;
  const FilesFolderChoice files = UnitFilesFolder(options.start.filesFolder);
  options.start.filesFolder = files.folder;
  if (!files.note.empty() && (options.checkFiles || options.command == CliOptions::Command::Update))
    std::fprintf(stderr, "%s\n", files.note.c_str());
  if (options.checkFiles)
    return ReportUnitFiles(CheckUnitFiles(files.folder), stdout) ? kExitDone : kExitFailed;

  StartProblem problem;
  const std::unique_ptr<ProgramSetup> setup = ProgramSetup::Build(options.start, problem);
  if (!setup) return ReportStartProblem(kProgram, problem);
  // The first line names the maker's interface library when it is the one in use.
  if (!setup->interfaceLibraryFile().empty())
    std::fprintf(stderr, "Interface library: %s, %s\n",
                 PlainTerminalUtf8(setup->interfaceLibraryFile()).c_str(),
                 PlainTerminalUtf8(setup->interfaceLibraryHow()).c_str());
  setup->setShopNotice([](const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kProgram, PlainTerminalUtf8(line).c_str());
  });
  setup->setShopRemark([](ShopRemarkKind, const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kProgram, PlainTerminalUtf8(line).c_str());
  });
  setup->setLibraryNotice([](const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kProgram, PlainTerminalUtf8(line).c_str());
  });
  // No journal, no update: the unit's facts must be kept before anything changes it.
  std::string journalProblem;
  if (options.command == CliOptions::Command::Update && !setup->openJournal(journalProblem)) {
    PrintError(QStringLiteral("the update journal cannot be written, so the unit is not "
                              "touched: ") +
               QString::fromLatin1(journalProblem.c_str()));
    return kExitFailed;
  }
  if (const std::optional<std::uint16_t> port = setup->simulatedPortmapperPort())
    std::fprintf(stderr,
                 "SIMULATED UNIT: a 6210 simulated inside this program answers at 192.168.0.254 "
                 "(127.0.0.1, portmapper port %u); nothing goes to the network\n",
                 static_cast<unsigned>(*port));
  return Run(options, *setup, terminal);
}
