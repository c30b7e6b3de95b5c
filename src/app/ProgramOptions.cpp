#include "app/ProgramOptions.h"

#include "link/SimulationOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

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
  SimulationOptions simulation;

  OptionParser() {
    parser.setApplicationDescription(
        "Brings the firmware of a model 6210 interface unit up to revision 00.07 over VXI-11.");
    parser.addOptions({simulate, files, checkFiles});
    simulation.addTo(parser);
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
  QString error;
  if (!options.simulation.read(parser, result.simulation, error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  return true;
}
