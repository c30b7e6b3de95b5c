/*
 * Runs `history`: it lists the recorded updates, or closes one unfinished record, and returns the
 * exit code. All options are checked before a journal or the shop's history is read. The entries
 * come from the shop's history when one is set and from the bench's own journal otherwise, and
 * both sources hand them one by one to the same callback, which feeds HistoryText. The listing
 * goes to standard output and errors, warnings and remarks to standard error, so a redirected JSON
 * or CSV file holds nothing else.
 */
#include "cli/HistoryCommand.h"

#include "cli/ExitCodes.h"
#include "cli/HistoryFormats.h"
#include "cli/TerminalOutput.h"
#include "journal/ShopHistory.h"
#include "journal/SqliteJournal.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <unistd.h>

#include <cstdio>
#include <optional>

namespace {
constexpr char kCommand[] = "history";

// The order of the members matters: `help` is initialised by a call on `parser`, so `parser` must
// be declared first. The constructor's body then registers options that are already built.
struct HistoryOptions {
  QCommandLineParser parser;
  QCommandLineOption help = parser.addHelpOption();
  QCommandLineOption serial{"serial", "Only the updates of the unit with this serial number.",
                            "number"};
  QCommandLineOption json{"json", "Print the history as JSON."};
  QCommandLineOption csv{"csv", "Print the history as CSV."};
  QCommandLineOption simulate{"simulate", "The history of the simulated mode's updates."};
  QCommandLineOption historyDb{
      "history-db",
      "The history of every bench of the shop, from its PostgreSQL database (a URL or a libpq "
      "service name; also UPDATER_HISTORY_DB).",
      "url"};
  QCommandLineOption close{"close",
                           "Close the unfinished record ID without finishing its update (the unit "
                           "was taken away or scrapped), so that it is offered no more; needs "
                           "--reason.",
                           "ID"};
  QCommandLineOption reason{"reason", "Why the record is closed; kept with it.", "text"};

  HistoryOptions() {
    parser.setApplicationDescription(
        "Lists the updates in the journal, newest first: time, bench, address, serial number, "
        "MAC address, user identification, firmware before and after, result, the step reached "
        "and the record (for update --record).");
    // This only describes the word for the help text. QCommandLineParser does not reject surplus
    // words, so RunHistoryCommand compares the list itself.
    parser.addPositionalArgument(kCommand, "The history of updates.", kCommand);
    parser.addOptions({serial, json, csv, simulate, historyDb, close, reason});
  }
};

// Returns the exit code, so that a caller can report and leave in one statement.
int WrongUse(const QString& error) {
  std::fprintf(stderr, "update6210-cli: error: %s (see history --help)\n",
               PlainTerminalUtf8(error.toUtf8().toStdString()).c_str());
  return kExitWrongUse;
}

// The bench's own records that still wait for the shop are sent first, so that the shop's list
// holds the bench's last update. A journal that another program holds is left to that
// program's own sending; a bench without a journal has nothing to send.
void SendWaitingRecords(ShopHistory& shop, const std::string& folder) {
  SqliteJournal journal(folder, std::string());
  if (!QFileInfo::exists(QString::fromStdString(journal.path()))) return;
  journal.setShop(&shop);
  std::string problem;
  // The result is not used: when the journal cannot be opened, the listing still goes on with what
  // the shop has.
  journal.open(problem);
}  // closing the journal gives what waits its time to go

// Closes one unfinished record in the journal (held by this program meanwhile), with the shop's
// open records in reach so that one cut on another bench can be closed too.
int CloseRecord(const std::string& folder, ShopHistory* shop, const std::string& id,
                const std::string& reason) {
  SqliteJournal journal(folder, std::string());
  journal.setShop(shop);
  std::string problem;
  if (journal.open(problem)) journal.unfinished();
  // The test looks at `problem` and not at the result of open, so a failed open must have left its
  // text there for the close to be skipped. Both failures end in the same error line.
  if (problem.empty() && journal.closeUnfinished(id, reason, problem)) {
    std::printf("Record %s closed without finishing.\n", PlainTerminalUtf8(id).c_str());
    return kExitDone;
  }
  std::fprintf(stderr, "update6210-cli: error: the record cannot be closed: %s\n",
               PlainTerminalUtf8(problem).c_str());
  return kExitFailed;
}
}  // namespace

bool IsHistoryCommand(const QStringList& arguments) {
  // Argument 0 is the program's name, so the command must be the very first word after it; with an
  // option in front it is not recognised. The size is tested first because at() needs a valid
  // index.
  return arguments.size() > 1 && arguments.at(1) == QLatin1String(kCommand);
}

int RunHistoryCommand(const QStringList& arguments) {
  HistoryOptions o;
  // parse() only reports an error, where process() would print it and end the program with an exit
  // code of its own. It does not act on --help either, which is why that is tested next.
  if (!o.parser.parse(arguments)) return WrongUse(o.parser.errorText());
  if (o.parser.isSet(o.help)) {
    std::fputs(o.parser.helpText().toLocal8Bit().constData(), stdout);
    return kExitDone;
  }
  // The whole list is compared, so a second word such as an address is refused.
  if (o.parser.positionalArguments() != QStringList{QLatin1String(kCommand)})
    return WrongUse(QStringLiteral("history takes no ADDRESS"));
  if (o.parser.isSet(o.json) && o.parser.isSet(o.csv))
    return WrongUse(QStringLiteral("history takes --json or --csv, not both"));

  // True when exactly one of the two is set: --close without a reason and --reason without a
  // record are both refused.
  if (o.parser.isSet(o.close) != o.parser.isSet(o.reason))
    return WrongUse(QStringLiteral("--close ID and --reason TEXT go together"));
  if (o.parser.isSet(o.close) &&
      (o.parser.isSet(o.json) || o.parser.isSet(o.csv) || o.parser.isSet(o.serial)))
    return WrongUse(QStringLiteral("--close lists nothing: it takes no --json, --csv or --serial"));

  // Left empty when the option is missing, which lists every unit. The text becomes Latin-1
  // because the journal's texts hold one byte a character, as the unit sent them.
  std::optional<std::string> serial;
  if (o.parser.isSet(o.serial)) serial = o.parser.value(o.serial).toLatin1().toStdString();
  const std::string folder = JournalFolder(o.parser.isSet(o.simulate));
  const HistoryText::Format format = o.parser.isSet(o.json)  ? HistoryText::Format::Json
                                     : o.parser.isSet(o.csv) ? HistoryText::Format::Csv
                                                             : HistoryText::Format::Table;
  std::string shopProblem;
  const std::unique_ptr<ShopHistory> shop = MakeShopHistory(
      o.parser.isSet(o.simulate) ? std::string()
                                 : ShopAddressSetting(o.parser.value(o.historyDb).toStdString()),
      shopProblem);
  // Must come before `shop` is tested: a null `shop` means the bench's own journal below, and a
  // wrong address could otherwise pass for no address.
  if (!shopProblem.empty())
    return WrongUse(QStringLiteral("--history-db: ") + QString::fromStdString(shopProblem));
  if (o.parser.isSet(o.close))
    return CloseRecord(folder, shop.get(), o.parser.value(o.close).toStdString(),
                       o.parser.value(o.reason).toLatin1().toStdString());
  HistoryText text(format, stdout, ::isatty(STDOUT_FILENO) != 0);
  // A damaged record is named, not listed, and the command fails once the rest is listed.
  int damaged = 0;
  int count = 0;
  // Damaged records are counted too, so a history that holds nothing else is not reported as
  // empty. The callback refers to local variables and may be called only while this function runs.
  const auto add = [&text, &damaged, &count](const HistoryEntry& entry) {
    ++count;
    if (entry.damage.empty()) return text.add(entry);
    ++damaged;
    std::fprintf(stderr, "update6210-cli: warning: record %s is damaged: %s; not listed\n",
                 PlainTerminalText(entry.id).c_str(), PlainTerminalText(entry.damage).c_str());
  };
  std::string problem;
  if (shop) {
    // Set before the waiting records are sent, so that remarks made during the sending are printed
    // too.
    shop->setRemark([](ShopRemarkKind, const std::string& line) {
      std::fprintf(stderr, "update6210-cli: %s\n", PlainTerminalUtf8(line).c_str());
    });
    SendWaitingRecords(*shop, folder);
    std::string reason;
    // A failure returns before text.finish(), so a table, whose rows are held back until then,
    // prints nothing.
    if (!shop->history(serial, add, reason)) {
      std::fprintf(stderr, "update6210-cli: error: the %s\n",
                   PlainTerminalUtf8(shop->problemText(reason)).c_str());
      return kExitFailed;
    }
  } else if (!ReadJournalHistory(folder, serial, add, problem)) {
    std::fprintf(stderr, "update6210-cli: error: the journal cannot be read: %s\n",
                 PlainTerminalUtf8(problem).c_str());
    return kExitFailed;
  }
  // The table is written only here, since its column widths are known after the last row; for JSON
  // this closes the array.
  text.finish();
  // An empty list is not taken for a failure to read it: standard error says so.
  if (count == 0) {
    const std::string where =
        shop ? "the shop's history " + shop->shown() : "the journal in " + folder;
    // The temporary string behind c_str() lives until the call has returned, so the pointer is
    // valid while it is printed.
    std::fprintf(stderr, "update6210-cli: no update is recorded in %s%s\n",
                 PlainTerminalUtf8(where).c_str(),
                 serial ? PlainTerminalText(" for serial number " + *serial).c_str() : "");
  }
  // With five records of which one is damaged, four are listed and the result is kExitFailed. An
  // empty history is still kExitDone.
  return damaged == 0 ? kExitDone : kExitFailed;
}
