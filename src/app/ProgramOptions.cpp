#include "app/ProgramOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

namespace {

// The program's options on one parser, for both readings of the command line.
struct OptionParser {
  QCommandLineParser parser;
  QCommandLineOption help = parser.addHelpOption();
  QCommandLineOption simulate{"simulate",
                              "Update a simulated 6210 running inside the program on loopback."};
  QCommandLineOption files{"files", "Folder of the firmware images and web pages.", "folder"};
  QCommandLineOption checkFiles{
      "check-files", "List the files the program opens, found or missing, and exit (1: missing)."};
  QCommandLineOption locked{"sim-locked", "Simulated unit: calibration lock set."};
  QCommandLineOption userIdn{"sim-user-idn", "Simulated unit: user identification text.", "text"};
  QCommandLineOption date{"sim-firmware-date",
                          "Simulated unit: firmware date yymmdd (default 180315).", "yymmdd"};
  QCommandLineOption serial{"sim-serial", "Simulated unit: serial number.", "serial"};
  QCommandLineOption rebootMs{
      "sim-reboot-ms", "Simulated unit: how long a reboot keeps it silent (default 3000).", "ms"};

  OptionParser() {
    parser.setApplicationDescription(
        "Brings the firmware of a model 6210 interface unit up to revision 00.07 over VXI-11.");
    parser.addOptions({simulate, files, checkFiles, locked, userIdn, date, serial, rebootMs});
  }
};

}  // namespace

bool PrintHelpIfAsked(int& argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  OptionParser options;
  // Unknown options do not matter here; they are reported once the program starts.
  options.parser.parse(arguments);
  if (!options.parser.isSet(options.help)) return false;
  // A core application names the program in the usage line and needs no window system.
  const QCoreApplication core(argc, argv);
  std::fputs(qPrintable(options.parser.helpText()), stdout);
  return true;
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
  SimulationSettings& sim = result.simulation;
  sim.locked = parser.isSet(options.locked);
  if (parser.isSet(options.userIdn)) sim.userIdn = parser.value(options.userIdn).toStdString();
  if (parser.isSet(options.serial)) sim.serial = parser.value(options.serial).toStdString();
  if (parser.isSet(options.date)) {
    const QString text = parser.value(options.date);
    if (!QRegularExpression("^\\d{6}$").match(text).hasMatch()) {
      std::fprintf(stderr, "--sim-firmware-date takes six digits, yymmdd\n");
      return false;
    }
    sim.firmwareDate = text.toStdString();
  }
  if (parser.isSet(options.rebootMs)) {
    bool ok = false;
    const int ms = parser.value(options.rebootMs).toInt(&ok);
    if (!ok || ms < 0 || ms > 600000) {
      std::fprintf(stderr, "--sim-reboot-ms takes a number of milliseconds up to 600000\n");
      return false;
    }
    sim.rebootSilentMs = ms;
  }
  return true;
}
