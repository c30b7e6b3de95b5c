#include "sim/UnitSettings.h"

#include <utility>

namespace sim {
namespace {

constexpr int kLongestRebootMs = 600000;
// Numbers are read with at most this many digits, so that they fit an int.
constexpr std::size_t kMostDigits = 9;

// Digits only, at least one and at most kMostDigits.
bool IsNumber(const std::string& text) {
  if (text.empty() || text.size() > kMostDigits) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// ASCII letters only: a Latin-1 letter is no part of a header.
bool IsHeaderCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ':' || c == '*';
}

// A command header as the unit reads one: letters, ':' and '*', not starting with ':', with a
// closing '?' for a query ("DIAG:SN", "*IDN?", "CAL:LOCK?").
bool IsCommandHeader(const std::string& text) {
  const std::size_t end = !text.empty() && text.back() == '?' ? text.size() - 1 : text.size();
  if (end == 0 || text[0] == ':') return false;
  for (std::size_t i = 0; i < end; ++i) {
    if (!IsHeaderCharacter(text[i])) return false;
  }
  return true;
}

// "HEADER=CODE" with a non-zero error code.
bool ReadRefusedCommand(const std::string& text, std::string& header, int& code) {
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos || !IsCommandHeader(text.substr(0, eq))) return false;
  std::string digits = text.substr(eq + 1);
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  if (!IsNumber(digits)) return false;
  code = std::stoi(digits) * (negative ? -1 : 1);
  header = text.substr(0, eq);
  return code != 0;
}

bool ReadRebootMs(const std::string& text, int& ms) {
  if (!IsNumber(text) || std::stoi(text) > kLongestRebootMs) return false;
  ms = std::stoi(text);
  return true;
}

bool SetLocked(const std::string& value, UnitSettings& s) {
  s.locked = true;
  return value.empty();
}

bool SetUserIdn(const std::string& value, UnitSettings& s) {
  s.userIdn = value;
  return true;
}

bool SetFirmwareDate(const std::string& value, UnitSettings& s) {
  if (value.size() != 6 || !IsNumber(value)) return false;
  s.firmwareDate = value;
  return true;
}

bool SetSerial(const std::string& value, UnitSettings& s) {
  s.serial = value;
  return true;
}

bool SetRebootMs(const std::string& value, UnitSettings& s) {
  return ReadRebootMs(value, s.rebootSilentMs);
}

bool AddRefusedCommand(const std::string& value, UnitSettings& s) {
  std::string header;
  int code = 0;
  if (!ReadRefusedCommand(value, header, code)) return false;
  s.refusedCommands[header] = code;
  return true;
}

bool SetPoweredOff(const std::string& value, UnitSettings& s) {
  s.poweredOff = true;
  return value.empty();
}

// One option: how --help shows it, what it takes (for the message on a bad value) and how it
// reads its value.
struct Rule {
  UnitSettingOption option;
  const char* takes;
  bool (*apply)(const std::string& value, UnitSettings& settings);
};

const Rule kRules[] = {
    {{"locked", nullptr, "Simulated unit: calibration lock set.", false}, "no value", SetLocked},
    {{"user-idn", "text", "Simulated unit: user identification text.", false},
     "a text",
     SetUserIdn},
    {{"firmware-date", "yymmdd", "Simulated unit: firmware date yymmdd (default 180315).", false},
     "six digits, yymmdd",
     SetFirmwareDate},
    {{"serial", "serial", "Simulated unit: serial number.", false}, "a text", SetSerial},
    {{"reboot-ms", "ms", "Simulated unit: how long a reboot keeps it silent (default 3000).",
      false},
     "a number of milliseconds up to 600000",
     SetRebootMs},
    {{"fail-command", "header=code",
      "Simulated unit: refuses the command with this header with the error code, for example "
      "DIAG:SN=17 (may be given more than once).",
      true},
     "HEADER=CODE with a non-zero code, for example DIAG:SN=17",
     AddRefusedCommand},
    {{"powered-off", nullptr, "Simulated unit: switched off, nothing answers at its address.",
      false},
     "no value",
     SetPoweredOff},
};

}  // namespace

const std::vector<UnitSettingOption>& UnitSettingOptions() {
  static const std::vector<UnitSettingOption> kOptions = [] {
    std::vector<UnitSettingOption> options;
    for (const Rule& rule : kRules) options.push_back(rule.option);
    return options;
  }();
  return kOptions;
}

bool ApplyUnitSetting(const std::string& prefix, const std::string& name, const std::string& value,
                      UnitSettings& settings, std::string& error) {
  const std::string option = "--" + prefix + name;
  for (const Rule& rule : kRules) {
    if (name != rule.option.name) continue;
    // Applied to a copy, so that a bad value leaves the settings as they were.
    UnitSettings changed = settings;
    if (!rule.apply(value, changed)) {
      error = option + " takes " + rule.takes;
      return false;
    }
    settings = std::move(changed);
    return true;
  }
  error = "unknown option " + option;
  return false;
}

UnitConfig WithUnitSettings(UnitConfig config, const UnitSettings& settings) {
  config.rebootSilentMs = settings.rebootSilentMs;
  config.state.calLocked = settings.locked;
  config.state.userIdn = settings.userIdn;
  config.state.firmwareDate = settings.firmwareDate;
  config.state.serial = settings.serial;
  return config;
}

void RefuseCommands(const UnitSettings& settings, UnitSimulator& unit) {
  for (const auto& [header, code] : settings.refusedCommands) unit.failCommand(header, code);
}

}  // namespace sim
