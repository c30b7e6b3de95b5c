#include "cli/HistoryCommand.h"

#include "cli/ExitCodes.h"
#include "cli/HistoryFormats.h"
#include "journal/SqliteJournal.h"

#include <QCommandLineParser>

#include <cstdio>
#include <optional>

namespace {
constexpr char kCommand[] = "history";

struct HistoryOptions {
  QCommandLineParser parser;
  QCommandLineOption help = parser.addHelpOption();
  QCommandLineOption serial{"serial", "Only the updates of the unit with this serial number.",
                            "number"};
  QCommandLineOption json{"json", "Print the history as JSON."};
  QCommandLineOption csv{"csv", "Print the history as CSV."};
  QCommandLineOption simulate{"simulate", "The history of the simulated mode's updates."};

  HistoryOptions() {
    parser.setApplicationDescription(
        "Lists the updates in the journal, newest first: time, bench, address, serial number, "
        "MAC address, user identification, firmware before and after, result, the step reached "
        "and the record (for update --record).");
    parser.addPositionalArgument(kCommand, "The history of updates.", kCommand);
    parser.addOptions({serial, json, csv, simulate});
  }
};

int WrongUse(const QString& error) {
  std::fprintf(stderr, "update6210-cli: %s (see history --help)\n",
               error.toLocal8Bit().constData());
  return kExitWrongUse;
}

void Print(const QByteArray& bytes) {
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}
}  // namespace

bool IsHistoryCommand(const QStringList& arguments) {
  return arguments.size() > 1 && arguments.at(1) == QLatin1String(kCommand);
}

int RunHistoryCommand(const QStringList& arguments) {
  HistoryOptions o;
  if (!o.parser.parse(arguments)) return WrongUse(o.parser.errorText());
  if (o.parser.isSet(o.help)) {
    std::fputs(o.parser.helpText().toLocal8Bit().constData(), stdout);
    return kExitDone;
  }
  if (o.parser.positionalArguments() != QStringList{QLatin1String(kCommand)})
    return WrongUse(QStringLiteral("history takes no ADDRESS"));
  if (o.parser.isSet(o.json) && o.parser.isSet(o.csv))
    return WrongUse(QStringLiteral("history takes --json or --csv, not both"));

  std::optional<std::string> serial;
  if (o.parser.isSet(o.serial)) serial = o.parser.value(o.serial).toLatin1().toStdString();
  const QString folder = JournalFolder(o.parser.isSet(o.simulate));
  std::vector<HistoryEntry> entries;
  std::string problem;
  if (!ReadJournalHistory(folder, serial, entries, problem)) {
    std::fprintf(stderr, "update6210-cli: the journal cannot be read: %s\n", problem.c_str());
    return kExitFailed;
  }
  if (o.parser.isSet(o.json)) {
    Print(HistoryJson(entries));
  } else if (o.parser.isSet(o.csv)) {
    Print(HistoryCsv(entries));
  } else {
    Print(QByteArray::fromStdString(HistoryTable(entries)));
  }
  return kExitDone;
}
