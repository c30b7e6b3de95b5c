#pragma once

#include "link/SimulatedUnit.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

// The command-line options that set up the in-process simulated unit, shared by every
// program that offers a simulated mode.
class SimulationOptions {
 public:
  // Adds the options to `parser`; the parser must not outlive this object's use.
  void addTo(QCommandLineParser& parser) const;
  // Reads the options into `settings`. False with the reason in `error` on a bad value.
  bool read(const QCommandLineParser& parser, SimulationSettings& settings, QString& error) const;

 private:
  QCommandLineOption locked_{"sim-locked", "Simulated unit: calibration lock set."};
  QCommandLineOption userIdn_{"sim-user-idn", "Simulated unit: user identification text.", "text"};
  QCommandLineOption date_{"sim-firmware-date",
                           "Simulated unit: firmware date yymmdd (default 180315).", "yymmdd"};
  QCommandLineOption serial_{"sim-serial", "Simulated unit: serial number.", "serial"};
  QCommandLineOption rebootMs_{
      "sim-reboot-ms", "Simulated unit: how long a reboot keeps it silent (default 3000).", "ms"};
  QCommandLineOption failCommand_{
      "sim-fail-command",
      "Simulated unit: refuses the command with this header with the error code, for example "
      "DIAG:SN=17 (may be given more than once).",
      "header=code"};
  QCommandLineOption poweredOff_{"sim-powered-off",
                                 "Simulated unit: switched off, nothing answers at its address."};
};
