#include "app/ProgramOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <cstdio>

bool ParseProgramOptions(const QCoreApplication& app, ProgramOptions& options) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Brings the firmware of a model 6210 interface unit up to revision 00.07 over VXI-11.");
  parser.addHelpOption();
  const QCommandLineOption simulate(
      "simulate", "Update a simulated 6210 running inside the program on loopback.");
  const QCommandLineOption files("files", "Folder of the firmware images and web pages.", "folder");
  const QCommandLineOption checkFiles(
      "check-files", "List the files the program opens, found or missing, and exit (1: missing).");
  const QCommandLineOption locked("sim-locked", "Simulated unit: calibration lock set.");
  const QCommandLineOption userIdn("sim-user-idn", "Simulated unit: user identification text.",
                                   "text");
  const QCommandLineOption date("sim-firmware-date",
                                "Simulated unit: firmware date yymmdd (default 180315).", "yymmdd");
  const QCommandLineOption serial("sim-serial", "Simulated unit: serial number.", "serial");
  const QCommandLineOption rebootMs(
      "sim-reboot-ms", "Simulated unit: how long a reboot keeps it silent (default 3000).", "ms");
  parser.addOptions({simulate, files, checkFiles, locked, userIdn, date, serial, rebootMs});
  parser.process(app);

  options.simulate = parser.isSet(simulate);
  options.filesFolder = parser.value(files);
  options.checkFiles = parser.isSet(checkFiles);
  SimulationSettings& sim = options.simulation;
  sim.locked = parser.isSet(locked);
  if (parser.isSet(userIdn)) sim.userIdn = parser.value(userIdn).toStdString();
  if (parser.isSet(serial)) sim.serial = parser.value(serial).toStdString();
  if (parser.isSet(date)) {
    const QString text = parser.value(date);
    if (!QRegularExpression("^\\d{6}$").match(text).hasMatch()) {
      std::fprintf(stderr, "--sim-firmware-date takes six digits, yymmdd\n");
      return false;
    }
    sim.firmwareDate = text.toStdString();
  }
  if (parser.isSet(rebootMs)) {
    bool ok = false;
    const int ms = parser.value(rebootMs).toInt(&ok);
    if (!ok || ms < 0 || ms > 600000) {
      std::fprintf(stderr, "--sim-reboot-ms takes a number of milliseconds up to 600000\n");
      return false;
    }
    sim.rebootSilentMs = ms;
  }
  return true;
}
