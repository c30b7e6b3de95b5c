/*
 * Turns the program's arguments into a CliOptions value, a text to print, or an error line, and
 * says which by the CliParse it returns. ParseCliOptions lets a local OptionParser split the
 * arguments, answers help and version, and then reads the command with its address, the plain
 * options and last the settings of the simulated unit. Each stage can end the parse with WrongUse,
 * and by then the options may be partly filled, so a caller should use them after Run alone. The
 * unit's address, the file names and the record identifier pass through unchecked here.
 */
#include "cli/CliOptions.h"

#include "journal/ShopAddress.h"
#include "updater_version.h"

#include <QCommandLineParser>

#include <vector>

namespace {

// Every setting of the simulated unit is an option "--sim-" + its name.
const char kSimulationPrefix[] = "sim-";

// Appended to the help text that Qt builds, which is why it starts with an empty line. It is fixed
// text: a change to the commands in ReadCommand or to the exit codes has to be repeated here by
// hand. The history command is listed although ReadCommand refuses it, because IsHistoryCommand
// recognises it separately.
const char kCommandsAndExitCodes[] =
    "\nCommands:\n"
    "  find              List the VXI-11 servers found on the network.\n"
    "  identify ADDRESS  Link to the unit, identify it and give the verdict on its firmware.\n"
    "  update ADDRESS    Run the whole update (ADDRESS must be 192.168.0.254), or finish one\n"
    "                    that was cut.\n"
    "  history           List the updates in the journal, newest first (history --help).\n"
    "\nExit codes:\n"
    "  0  updated and verified (identify: the unit needs the update; find: servers found)\n"
    "  1  the update failed, was interrupted or was not confirmed, or the journal cannot be\n"
    "     written; the unit may need attention, the error line says what\n"
    "  2  wrong use: the command line, no terminal and no --yes or --web-pages, an address\n"
    "     other than the factory default address, a --record that fits no unfinished update\n"
    "     of the unit, several that fit and none chosen\n"
    "  3  nothing to do: the unit's firmware is current or newer and neither --allow-reinstall\n"
    "     nor --allow-older was given; the unit was not changed\n"
    "  4  no unit found, or no link to the unit\n";

// Holds Qt's parser together with the option objects that later serve as keys for isSet() and
// value(). The parser must stay the first member: members are initialised in the order of their
// declaration, and the help and version options call into it while they are built.
struct OptionParser {
  QCommandLineParser parser;
  // addHelpOption() and addVersionOption() register their options themselves, so these two are
  // missing from the addOptions() list in the constructor.
  QCommandLineOption help = parser.addHelpOption();
  QCommandLineOption version = parser.addVersionOption();
  QCommandLineOption yes{"yes", "Confirm the update without asking (needed without a terminal)."};
  // The last text makes the option take a value, but it is just a label in the help. Qt accepts
  // any value here; ParseCliOptions checks that it is yes or no.
  QCommandLineOption webPages{"web-pages",
                              "Reload the unit's standard web pages during the update: yes or no "
                              "(asked on a terminal when not given).",
                              "yes|no"};
  QCommandLineOption allowOlder{
      "allow-older", "Update a unit whose firmware is newer, putting this older firmware on it."};
  QCommandLineOption allowReinstall{
      "allow-reinstall", "Update a unit whose firmware is this one, programming it again."};
  QCommandLineOption json{"json", "Write a report of the run into this file (JSON).", "file"};
  QCommandLineOption history{"history", "Append one line per update to this file (JSON lines).",
                             "file"};
  QCommandLineOption files{"files", "Folder of the firmware images and web pages.", "folder"};
  QCommandLineOption record{"record",
                            "update: finish the unfinished update with this record identifier "
                            "(update and history show it).",
                            "id"};
  QCommandLineOption simulate{"simulate",
                              "Work on a simulated 6210 running inside the program on loopback."};
  QCommandLineOption historyDb{"history-db", QString::fromUtf8(kShopAddressOptionHelp), "url"};
  // The simulated unit's settings, each from the shared table, in the table's order.
  std::vector<QCommandLineOption> simulation;

  OptionParser() {
    parser.setApplicationDescription(
        "Brings the firmware of a model 6210 interface unit up to revision 00.07 over VXI-11, "
        "from a terminal or a script.");
    parser.addPositionalArgument("command", "find, identify ADDRESS or update ADDRESS.",
                                 "command [ADDRESS]");
    parser.addOptions({yes, webPages, allowOlder, allowReinstall, json, history, files, record,
                       simulate, historyDb});
    // Adds one option for each row of the simulator's table. A row named "abc" becomes --sim-abc;
    // it is a plain switch when its valueName is null and takes a value otherwise. A new row in
    // the table therefore needs no change here.
    for (const sim::UnitSettingOption& setting : sim::UnitSettingOptions()) {
      const QString name = QLatin1String(kSimulationPrefix) + QLatin1String(setting.name);
      simulation.push_back(setting.valueName == nullptr
                               ? QCommandLineOption(name, QString::fromUtf8(setting.help))
                               : QCommandLineOption(name, QString::fromUtf8(setting.help),
                                                    QString::fromUtf8(setting.valueName)));
      parser.addOption(simulation.back());
    }
  }
};

// The simulated unit holds its texts in a Western single-byte code page, one byte a character,
// as the library carries them: "ü" typed here is byte 0xFC there.
bool ReadSimulation(const OptionParser& o, sim::UnitSettings& settings, QString& error) {
  const std::vector<sim::UnitSettingOption>& table = sim::UnitSettingOptions();
  // One index serves both lists: the OptionParser constructor pushed one option per table row in
  // the same order, so simulation[i] belongs to table[i].
  for (std::size_t i = 0; i < table.size(); ++i) {
    const QCommandLineOption& option = o.simulation[i];
    if (!o.parser.isSet(option)) continue;
    // A switch has no value, so one empty text stands in and the loop below runs once for it. A
    // repeatable setting is applied once per value given, in the order typed; for the others Qt's
    // value() returns the last one when the option is repeated.
    const QStringList values = table[i].valueName == nullptr ? QStringList{QString()}
                               : table[i].repeatable         ? o.parser.values(option)
                                                             : QStringList{o.parser.value(option)};
    for (const QString& value : values) {
      std::string why;
      // Settings are applied one after the other, so when one is refused those before it are
      // already in `settings`; the caller has to give up the whole parse.
      if (!sim::ApplyUnitSetting(kSimulationPrefix, table[i].name, value.toLatin1().toStdString(),
                                 settings, why)) {
        error = QString::fromStdString(why);
        return false;
      }
    }
  }
  return true;
}

// Reads the command word and, for identify and update, the address after it. The command is stored
// before the words are counted, so a false return can leave options.command set.
bool ReadCommand(const QStringList& words, CliOptions& options, QString& error) {
  if (words.isEmpty()) {
    error = QStringLiteral("no command given: find, identify ADDRESS or update ADDRESS");
    return false;
  }
  const QString& command = words.first();
  const bool takesAddress =
      command == QLatin1String("identify") || command == QLatin1String("update");
  if (command == QLatin1String("find")) {
    options.command = CliOptions::Command::Find;
  } else if (command == QLatin1String("identify")) {
    options.command = CliOptions::Command::Identify;
  } else if (command == QLatin1String("update")) {
    options.command = CliOptions::Command::Update;
  } else {
    error = QStringLiteral("unknown command: ") + command;
    return false;
  }
  // The count includes the command word itself: "identify X" must have two words and "find" one,
  // so "find X" is refused, and so is "update" alone.
  const int expected = takesAddress ? 2 : 1;
  if (words.size() != expected) {
    error = takesAddress ? command + QStringLiteral(" takes one ADDRESS")
                         : command + QStringLiteral(" takes no ADDRESS");
    return false;
  }
  if (takesAddress) options.address = words.at(1).toLatin1().toStdString();
  return true;
}

}  // namespace

// Uses the parser's parse(), not process(), because process() would print errors and leave the
// program by itself; that is why help, version and error texts are handled here. The first
// argument must be the program's name, as Qt's parser skips it. Precedence follows the order of
// the tests: a bad option wins over --help, and --help over --version and over a missing command.
CliParse ParseCliOptions(const QStringList& arguments, CliOptions& options, QString& error,
                         QString& helpText) {
  OptionParser o;
  QCommandLineParser& parser = o.parser;
  if (!parser.parse(arguments)) {
    error = parser.errorText();
    return CliParse::WrongUse;
  }
  // --help-all, which Qt's parser adds, shows the same help.
  if (parser.isSet(o.help) || parser.isSet(QStringLiteral("help-all"))) {
    helpText = parser.helpText() + QLatin1String(kCommandsAndExitCodes);
    return CliParse::Help;
  }
  // Help as a result means "print helpText and stop", so the version text travels the same way.
  if (parser.isSet(o.version)) {
    helpText = QStringLiteral("update6210-cli %1\n").arg(QLatin1String(kUpdaterVersion));
    return CliParse::Help;
  }
  if (!ReadCommand(parser.positionalArguments(), options, error)) return CliParse::WrongUse;

  options.yes = parser.isSet(o.yes);
  // Without --web-pages the field keeps what the caller's CliOptions held. The comparison is
  // exact, so "Yes" is refused.
  if (parser.isSet(o.webPages)) {
    const QString answer = parser.value(o.webPages);
    if (answer != QLatin1String("yes") && answer != QLatin1String("no")) {
      error = QStringLiteral("--web-pages takes yes or no");
      return CliParse::WrongUse;
    }
    options.webPages = answer == QLatin1String("yes");
  }
  options.allowOlder = parser.isSet(o.allowOlder);
  options.allowReinstall = parser.isSet(o.allowReinstall);
  // value() gives an empty text for an option that was not given, so for these texts empty and not
  // given are the same thing.
  options.jsonFile = parser.value(o.json);
  options.historyFile = parser.value(o.history);
  options.filesFolder = parser.value(o.files);
  options.recordId = parser.value(o.record).toStdString();
  options.simulate = parser.isSet(o.simulate);
  options.historyDb = parser.value(o.historyDb);
  // Runs whether or not --simulate was given, so a bad --sim- value is wrong use in either case.
  if (!ReadSimulation(o, options.simulation, error)) return CliParse::WrongUse;
  return CliParse::Run;
}
