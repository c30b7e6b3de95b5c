#include "app/ProgramOptions.h"

#include "journal/ShopAddress.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The simulated unit's options carry this prefix on the program's command line.
constexpr char kSimulationPrefix[] = "sim-";

// One option of the simulated unit's table, as the parser knows it.
struct SimulationOption {
  const sim::UnitSettingOption& setting;
  QCommandLineOption option;
};

QCommandLineOption OptionFor(const sim::UnitSettingOption& setting) {
  const QString name = QLatin1String(kSimulationPrefix) + QLatin1String(setting.name);
  const QString help = QString::fromUtf8(setting.help);
  if (setting.valueName == nullptr) return QCommandLineOption(name, help);
  return QCommandLineOption(name, help, QString::fromUtf8(setting.valueName));
}

// The program's options on one parser, for both readings of the command line.
struct OptionParser {
  QCommandLineParser parser;
  QCommandLineOption help = parser.addHelpOption();
  QCommandLineOption version = parser.addVersionOption();
  QCommandLineOption simulate{"simulate",
                              "Update a simulated 6210 running inside the program on loopback."};
  QCommandLineOption files{"files", "Folder of the firmware images and web pages.", "folder"};
  QCommandLineOption checkFiles{
      "check-files",
      "List the files the program opens, found, missing or bad, with what each image holds, and "
      "exit (1: a file missing, or an image that would stop the update)."};
  QCommandLineOption historyDb{"history-db", QString::fromUtf8(kShopAddressOptionHelp), "url"};
  std::vector<SimulationOption> simulation;

  OptionParser() {
    parser.setApplicationDescription(
        "Brings the firmware of a model 6210 interface unit up to revision 00.07 over VXI-11.");
    parser.addOptions({simulate, files, checkFiles, historyDb});
    for (const sim::UnitSettingOption& setting : sim::UnitSettingOptions()) {
      simulation.push_back({setting, OptionFor(setting)});
      parser.addOption(simulation.back().option);
    }
  }
};

// The values given for one option of the simulated unit, in order: one empty value for a
// switch, every value of a repeatable option, the last one of any other.
QStringList GivenValues(const QCommandLineParser& parser, const SimulationOption& sim) {
  if (!parser.isSet(sim.option)) return {};
  if (sim.setting.valueName == nullptr) return {QString()};
  if (sim.setting.repeatable) return parser.values(sim.option);
  return {parser.value(sim.option)};
}

bool ReadSimulationOptions(const OptionParser& options, sim::UnitSettings& settings) {
  for (const SimulationOption& sim : options.simulation) {
    for (const QString& value : GivenValues(options.parser, sim)) {
      // The unit holds its texts in a Western single-byte code page, one byte a character, as
      // the library carries them; "ü" typed here is byte 0xFC there.
      std::string error;
      if (!sim::ApplyUnitSetting(kSimulationPrefix, sim.setting.name,
                                 value.toLatin1().toStdString(), settings, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
      }
    }
  }
  return true;
}

}  // namespace

QString ProgramHelpText() {
  return OptionParser().parser.helpText();
}

bool ParseProgramOptions(const QStringList& arguments, ProgramOptions& result) {
  OptionParser options;
  QCommandLineParser& parser = options.parser;
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
    return false;
  }

  result.simulate = parser.isSet(options.simulate);
  result.filesFolder = parser.value(options.files);
  result.checkFiles = parser.isSet(options.checkFiles);
  result.historyDb = parser.value(options.historyDb);
  // --help-all, which Qt's parser adds, shows the same help.
  result.help = parser.isSet(options.help) || parser.isSet(QStringLiteral("help-all"));
  result.version = parser.isSet(options.version);
  // Asked for help, the program prints it whatever the other values.
  if (result.help || result.version) return true;
  return ReadSimulationOptions(options, result.simulation);
}
