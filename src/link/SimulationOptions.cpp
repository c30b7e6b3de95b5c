/*
 * Turns the simulated unit's command-line options into the settings it starts from. addTo
 * registers the options before parsing; read then copies the given values into the caller's
 * settings and stops at the first bad one, leaving what was read before it in place. An option
 * left out keeps the value the settings already hold, except the two plain switches, which are set
 * either way.
 */
#include "link/SimulationOptions.h"

#include <QRegularExpression>

namespace {
constexpr int kLongestRebootMs = 600000;

// "HEADER=CODE" with a command header of letters, ':' and '*', and a non-zero error code.
bool ReadRefusedCommand(const QString& text, std::pair<std::string, int>& refused) {
  // At most nine digits keep the code within an int, so toInt below cannot overflow. "DIAG:SN=17"
  // gives "DIAG:SN" and 17; "=17" fails the pattern and "DIAG:SN=0" the zero check.
  static const QRegularExpression form(QStringLiteral("^([A-Za-z*][A-Za-z:*]*)=(-?\\d{1,9})$"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return false;
  const int code = match.captured(2).toInt();
  if (code == 0) return false;
  refused = {match.captured(1).toStdString(), code};
  return true;
}
}  // namespace

void SimulationOptions::addTo(QCommandLineParser& parser) const {
  parser.addOptions({locked_, userIdn_, date_, serial_, rebootMs_, failCommand_, poweredOff_});
}

bool SimulationOptions::read(const QCommandLineParser& parser, SimulationSettings& sim,
                             QString& error) const {
  sim.locked = parser.isSet(locked_);
  sim.poweredOff = parser.isSet(poweredOff_);
  // The unit holds its texts in a Western single-byte code page, one byte a character, as the
  // library carries them; "ü" typed here is byte 0xFC there.
  if (parser.isSet(userIdn_)) sim.userIdn = parser.value(userIdn_).toLatin1().toStdString();
  if (parser.isSet(serial_)) sim.serial = parser.value(serial_).toLatin1().toStdString();
  if (parser.isSet(date_)) {
    const QString text = parser.value(date_);
    if (!QRegularExpression(QStringLiteral("^\\d{6}$")).match(text).hasMatch()) {
      error = QStringLiteral("--sim-firmware-date takes six digits, yymmdd");
      return false;
    }
    sim.firmwareDate = text.toStdString();
  }
  if (parser.isSet(rebootMs_)) {
    bool ok = false;
    const int ms = parser.value(rebootMs_).toInt(&ok);
    // 0 and 600000 pass, 600001 does not. The message spells the limit out, so it has to change
    // together with kLongestRebootMs.
    if (!ok || ms < 0 || ms > kLongestRebootMs) {
      error = QStringLiteral("--sim-reboot-ms takes a number of milliseconds up to 600000");
      return false;
    }
    sim.rebootSilentMs = ms;
  }
  for (const QString& text : parser.values(failCommand_)) {
    std::pair<std::string, int> refused;
    if (!ReadRefusedCommand(text, refused)) {
      error = QStringLiteral(
          "--sim-fail-command takes HEADER=CODE with a non-zero code, for "
          "example DIAG:SN=17");
      return false;
    }
    sim.refusedCommands.push_back(refused);
  }
  return true;
}
