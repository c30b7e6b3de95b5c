#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"
#include "cli/TickingClock.h"
#include "core/RecordDefaults.h"
#include "core/SystemClock.h"
#include "link/NetworkLibrary.h"
#include "link/SimulatedUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <unistd.h>
#include <cstdio>
#include <memory>

namespace {

void PrintError(const QString& text) {
  std::fprintf(stderr, "update6210-cli: %s\n", text.toLocal8Bit().constData());
}

QString CommandName(CliOptions::Command command) {
  switch (command) {
    case CliOptions::Command::Find:
      return QStringLiteral("find");
    case CliOptions::Command::Identify:
      return QStringLiteral("identify");
    case CliOptions::Command::Update:
      return QStringLiteral("update");
  }
  return QString();
}

// What must hold before anything goes to the network; empty when it does.
QString UsageProblem(const CliOptions& options, bool terminal) {
  const bool update = options.command == CliOptions::Command::Update;
  if (update && !options.yes && !terminal)
    return QStringLiteral("no terminal to confirm the update on: give --yes to confirm it");
  if (update && !options.webPages && !terminal)
    return QStringLiteral(
        "no terminal to ask whether to reload the web pages: give --web-pages yes or no");
  if (!options.filesFolder.isEmpty() && !QFileInfo(options.filesFolder).isDir())
    return QStringLiteral("--files: no folder ") + options.filesFolder;
  for (const QString& file : {options.jsonFile, options.historyFile}) {
    if (file.isEmpty()) continue;
    const QFileInfo folder(QFileInfo(file).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
      return QStringLiteral("cannot write into the folder of ") + file;
  }
  return QString();
}

bool WriteReport(const QString& path, const RunLog& log) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(log.report()).toJson(QJsonDocument::Indented));
  return file.commit();
}

bool AppendHistory(const QString& path, const RunLog& log) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  const QByteArray line = log.historyLine();
  return file.write(line) == line.size() && file.flush();
}

// The report of every run, and a history line for every update that identified its unit.
void SaveRecords(const CliOptions& options, const RunLog& log) {
  if (!options.jsonFile.isEmpty() && !WriteReport(options.jsonFile, log))
    PrintError(QStringLiteral("the report could not be written to ") + options.jsonFile);
  if (!options.historyFile.isEmpty() && options.command == CliOptions::Command::Update &&
      log.before().known && !AppendHistory(options.historyFile, log))
    PrintError(QStringLiteral("the history line could not be appended to ") + options.historyFile);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("update6210-cli"));

  CliOptions options;
  QString error;
  QString help;
  switch (ParseCliOptions(QCoreApplication::arguments(), options, error, help)) {
    case CliParse::Help:
      std::fputs(help.toLocal8Bit().constData(), stdout);
      return kExitDone;
    case CliParse::WrongUse:
      PrintError(error + QStringLiteral(" (see --help)"));
      return kExitWrongUse;
    case CliParse::Run:
      break;
  }
  const bool terminal = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
  error = UsageProblem(options, terminal);
  if (!error.isEmpty()) {
    PrintError(error);
    return kExitWrongUse;
  }

  vxi11::Config config;
  config.fileFolder = QDir::toNativeSeparators(options.filesFolder).toStdString();
  std::unique_ptr<SimulatedUnit> simulated;
  if (options.simulate) {
    simulated = std::make_unique<SimulatedUnit>(options.simulation);
    std::string simError;
    if (!simulated->start(simError)) {
      PrintError(QStringLiteral("the simulated unit could not start: ") +
                 QString::fromStdString(simError));
      return kExitFailed;
    }
    config = simulated->libraryConfig(config);
    std::fprintf(stderr, "Simulated 6210 at 192.168.0.254 (127.0.0.1, portmapper port %u)\n",
                 static_cast<unsigned>(simulated->portmapperPort()));
  }

  NetworkLibrary network(config);
  UpdateMilestones library(network);
  const bool update = options.command == CliOptions::Command::Update;
  TerminalOutput out(stdout, stderr, terminal && update);
  RunLog log(CommandName(options.command), options.address);
  MessageAnswers answers{options.yes, options.webPages, terminal};
  std::function<double()> fraction;
  if (update) fraction = [&library] { return library.fraction(); };
  TerminalReporter ui(out, log, answers, fraction);
  SystemClock systemClock;
  TickingClock clock(systemClock, [&ui] { ui.showBar(); });
  UpdateRecord rec;
  InitialiseRecord(rec);
  ProcedureContext context{rec, ui, library, clock};
  CliRun run{options, context, ui, out, log, library, [&] { SaveRecords(options, log); }};

  CliOutcome outcome{kExitFailed, QString()};
  switch (options.command) {
    case CliOptions::Command::Find:
      outcome = RunFind(run);
      break;
    case CliOptions::Command::Identify:
      outcome = RunIdentify(run);
      break;
    case CliOptions::Command::Update:
      outcome = RunUpdate(run);
      break;
  }
  log.finish(outcome.result, outcome.exitCode, outcome.lastStepOutcome);
  out.plainLine(QStringLiteral("Result: ") + outcome.result);
  SaveRecords(options, log);
  return outcome.exitCode;
}
