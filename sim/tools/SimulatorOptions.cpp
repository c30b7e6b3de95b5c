/*
 * Turns the simulator's command line into SimulatorOptions and hands those to the unit.
 * ParseSimulatorOptions() walks the arguments and tries the tool's own switches first, then the
 * settings shared through UnitSettingOptions(), then the options that take a value. A bad argument
 * fills `error` and ends the walk, with what was set before it left in the struct. The result is
 * used in two parts: UnitConfigOf() gives the configuration to construct the unit with, and
 * ApplyFaults() then passes it the faults.
 */
#include "SimulatorOptions.h"

#include <cstdint>
#include <cstdlib>

namespace sim {
namespace {

// Names accepted by --fail. SimulatorUsage() repeats them by hand, so a new entry belongs in both
// places.
const std::map<std::string, Operation> kOperationNames = {
    {"create_link", Operation::CreateLink},
    {"device_write", Operation::DeviceWrite},
    {"device_read", Operation::DeviceRead},
    {"device_docmd", Operation::DeviceDocmd},
    {"destroy_link", Operation::DestroyLink},
    {"get_interface_name", Operation::GetInterfaceName},
    {"get_mac", Operation::GetMac},
    {"set_mac", Operation::SetMac},
    {"transfer_begin", Operation::TransferBegin},
    {"transfer_data", Operation::TransferData},
    {"transfer_end", Operation::TransferEnd},
    {"commit", Operation::Commit},
    {"reboot", Operation::Reboot},
};

// Reads the whole of `text` as a decimal number within [low, high]. "12x" fails because strtoll
// stops at the x and *end is not the terminator. A number too big for long long comes back clamped
// to its limit, which the bounds used in this code exclude. `out` may be written even when the
// result is false.
bool ToNumber(const std::string& text, long long low, long long high, long long& out) {
  // strtoll would give 0 for an empty text and leave *end at the terminator, so it could pass as a
  // valid 0.
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return *end == '\0' && out >= low && out <= high;
}

// "NAME=CODE" split in two; false when there is no '=' or the code is not a number.
bool NameAndCode(const std::string& text, std::string& name, int& code) {
  // Splits at the first '=': "commit=5" gives "commit" and 5. "=5" passes with an empty name,
  // which ParseFailure() then refuses as an operation or an area.
  const auto eq = text.find('=');
  long long value = 0;
  if (eq == std::string::npos || !ToNumber(text.substr(eq + 1), -32768, 32767, value)) {
    return false;
  }
  name = text.substr(0, eq);
  code = static_cast<int>(value);
  return true;
}

// "--fail OP=CODE" or "--fail-area AREA=CODE".
bool ParseFailure(const std::string& name, const std::string& value, SimulatorOptions& o,
                  std::string& error) {
  std::string what;
  int code = 0;
  if (!NameAndCode(value, what, code)) {
    error = "expected NAME=CODE after " + name;
    return false;
  }
  long long area = 0;
  // ParseToolValue() sends just --fail and --fail-area here, so whatever is not --fail is an area.
  if (name == "--fail") {
    const auto op = kOperationNames.find(what);
    if (op == kOperationNames.end()) {
      error = "unknown operation " + what;
      return false;
    }
    // A repeated operation replaces the earlier code; areas below work the same way.
    o.failures[op->second] = code;
  } else if (ToNumber(what, -1, 1000, area)) {
    o.areaFailures[static_cast<int>(area)] = code;
  } else {
    error = "bad area " + what;
    return false;
  }
  return true;
}

// "late:1500" sets Late and 1500 extra ms; rfind at position 0 tests for the prefix, and substr(5)
// skips it. The other two values leave the extra time alone, since powerLoop() adds it for Late
// alone.
bool ParseRebootReturn(const std::string& value, SimulatorOptions& o, std::string& error) {
  long long extraMs = 0;
  if (value == "normal") {
    o.rebootReturn = RebootReturn::Normal;
  } else if (value == "never") {
    o.rebootReturn = RebootReturn::Never;
  } else if (value.rfind("late:", 0) == 0 && ToNumber(value.substr(5), 0, 600000, extraMs)) {
    o.rebootReturn = RebootReturn::Late;
    o.rebootLateExtraMs = static_cast<int>(extraMs);
  } else {
    error = "bad value for --reboot-return: " + value;
    return false;
  }
  return true;
}

// "N:hold" or "N:link-down:MS".
bool ParseChangeCut(const std::string& value, SimulatorOptions& o, std::string& error) {
  // Splits at the first colon: "3:link-down:500" gives n = 3 and how = "link-down:500", from which
  // substr(10) takes 500 as the outage time. "3:hold" leaves outageMs as it was.
  const std::size_t colon = value.find(':');
  long long n = 0;
  long long ms = 0;
  const std::string how = colon == std::string::npos ? std::string() : value.substr(colon + 1);
  if (colon != std::string::npos && ToNumber(value.substr(0, colon), 1, 100000, n)) {
    if (how == "hold") {
      o.changeCut = ChangeCut::HoldReply;
    } else if (how.rfind("link-down:", 0) == 0 && ToNumber(how.substr(10), 0, 600000, ms)) {
      o.changeCut = ChangeCut::LinkDown;
      o.outageMs = static_cast<int>(ms);
    } else {
      // An unknown mode or a bad outage time sets n back to 0, the value it also has when there is
      // no colon, so the check below reports it.
      n = 0;
    }
  }
  if (n == 0) {
    error = "bad value for --cut-after-change: " + value;
    return false;
  }
  o.cutAfterChange = static_cast<int>(n);
  return true;
}

// An option that takes a number in [low, high].
struct NumberOption {
  const char* name;
  long long low;
  long long high;
  // A plain function pointer is enough: the setters in the table capture nothing, so their lambdas
  // convert to it.
  void (*set)(SimulatorOptions& o, long long number);
};

// The range is checked before a setter runs, which keeps its narrowing cast lossless: 65535 is the
// largest uint16_t, and the widest time limit, 86400000 ms (24 hours), fits an int. Raising a
// bound means checking the field's type as well.
const NumberOption kNumberOptions[] = {
    {"--portmapper-port", 0, 65535,
     [](SimulatorOptions& o, long long n) {
       o.config.portmapperPort = static_cast<std::uint16_t>(n);
     }},
    {"--core-port", 0, 65535,
     [](SimulatorOptions& o, long long n) { o.config.corePort = static_cast<std::uint16_t>(n); }},
    {"--service-port", 0, 65535,
     [](SimulatorOptions& o, long long n) {
       o.config.servicePort = static_cast<std::uint16_t>(n);
     }},
    {"--max-recv-size", 1024, 1024 * 1024,
     [](SimulatorOptions& o, long long n) {
       o.config.maxRecvSize = static_cast<std::uint32_t>(n);
     }},
    {"--reply-delay-ms", 0, 600000,
     [](SimulatorOptions& o, long long n) { o.replyDelayMs = static_cast<int>(n); }},
    {"--drop-transfer-after", 0, 1LL << 32,
     [](SimulatorOptions& o, long long n) { o.dropTransferAfterBytes = n; }},
    {"--discovery-copies", 1, 100,
     [](SimulatorOptions& o, long long n) { o.discoveryCopies = static_cast<int>(n); }},
    {"--idle-ms", 100, 3600000,
     [](SimulatorOptions& o, long long n) { o.config.idleCloseMs = static_cast<int>(n); }},
    {"--linked-idle-ms", 100, 86400000,
     [](SimulatorOptions& o, long long n) { o.config.linkedIdleCloseMs = static_cast<int>(n); }},
    {"--keepalive-idle-ms", 1000, 7200000,
     [](SimulatorOptions& o, long long n) { o.config.keepAlive.idleMs = static_cast<int>(n); }},
    {"--keepalive-interval-ms", 1000, 600000,
     [](SimulatorOptions& o, long long n) { o.config.keepAlive.intervalMs = static_cast<int>(n); }},
    {"--keepalive-probes", 1, 100,
     [](SimulatorOptions& o, long long n) { o.config.keepAlive.probes = static_cast<int>(n); }},
};

// The options of unit6210-sim's own that take a value; false with `error` for a bad value or
// an unknown option.
bool ParseToolValue(const std::string& name, const std::string& value, SimulatorOptions& o,
                    std::string& error) {
  UnitState& state = o.config.state;
  // Built on each call because the pointers lead into this `o`. The texts are stored without a
  // check here.
  const std::map<std::string, std::string*> texts = {
      {"--address", &o.config.bindAddress},
      {"--revision", &state.revision},
      {"--mac", &state.mac},
      {"--factory-mac", &o.config.factoryMac},
      {"--cal-date", &state.calDate},
      {"--raw-idn", &state.rawIdn},
  };
  if (const auto it = texts.find(name); it != texts.end()) {
    *it->second = value;
    return true;
  }
  for (const NumberOption& option : kNumberOptions) {
    if (name != option.name) continue;
    long long number = 0;
    if (!ToNumber(value, option.low, option.high, number)) {
      error = "bad value for " + name + ": " + value;
      return false;
    }
    option.set(o, number);
    return true;
  }
  if (name == "--fail" || name == "--fail-area") return ParseFailure(name, value, o, error);
  if (name == "--reboot-return") return ParseRebootReturn(value, o, error);
  if (name == "--cut-after-change") return ParseChangeCut(value, o, error);
  // The caller has already taken a value by now, so an unknown option with something after it ends
  // here; as the last argument it is reported as missing a value instead.
  error = "unknown option " + name;
  return false;
}

// Switches of unit6210-sim's own; false for any other option.
bool ParseToolSwitch(const std::string& name, SimulatorOptions& o) {
  // A false result sets no error, because the caller goes on to try the same name as a setting or
  // an option with a value.
  if (name == "--help" || name == "-h") {
    o.help = true;
  } else if (name == "--version") {
    o.version = true;
  } else if (name == "--malformed-replies") {
    o.malformedReplies = true;
  } else if (name == "--cut-replies") {
    o.cutReplies = true;
  } else if (name == "--count-changes") {
    o.countChanges = true;
  } else if (name == "--no-service-program") {
    o.config.offersServiceProgram = false;
  } else {
    return false;
  }
  return true;
}

// Spellings that unit6210-sim had before it shared the settings, kept so that scripts work.
const std::map<std::string, std::string> kSettingAliases = {
    {"--date", "firmware-date"},
    {"--reboot-silent-ms", "reboot-ms"},
};

// The shared setting that an option sets ("--locked", or an alias), or nullptr; `name` gets
// its name without dashes.
const UnitSettingOption* SharedSetting(const std::string& option, std::string& name) {
  // "--date" becomes "firmware-date" and "--locked" becomes "locked". Aliases come first, since
  // the general rule would turn "--date" into "date".
  if (const auto alias = kSettingAliases.find(option); alias != kSettingAliases.end()) {
    name = alias->second;
  } else if (option.rfind("--", 0) == 0) {
    name = option.substr(2);
  } else {
    return nullptr;
  }
  for (const UnitSettingOption& setting : UnitSettingOptions()) {
    if (name == setting.name) return &setting;
  }
  return nullptr;
}

}  // namespace

// The fixed text covers the tool's own options and has to be kept in step with the parsers above
// by hand; the shared settings are appended from UnitSettingOptions(), so they follow that table
// by themselves.
std::string SimulatorUsage() {
  std::string usage =
      "usage: unit6210-sim [options]\n"
      "  --help, --version        show this help or the version and exit\n"
      "  --address A              bind address (127.0.0.1)\n"
      "  --portmapper-port N      portmapper port, 0 = any (111)\n"
      "  --core-port N            core channel port, 0 = any (0)\n"
      "  --service-port N         service program port, 0 = any (0)\n"
      "  --max-recv-size N        largest device_write accepted (1024)\n"
      "  --revision R  --mac XX-XX-XX-XX-XX-XX  --factory-mac M  --cal-date TEXT\n"
      "  --raw-idn TEXT           identification answer served as given\n"
      "  --fail OP=CODE           make OP fail (create_link, device_write, device_read,\n"
      "                           device_docmd, destroy_link, get_interface_name, get_mac,\n"
      "                           set_mac, transfer_begin, transfer_data, transfer_end,\n"
      "                           commit, reboot)\n"
      "  --fail-area AREA=CODE    refuse writes of a flash area (-1, 100, 101) or pages (1000)\n"
      "  --reboot-return normal|never|late:MS\n"
      "  --reply-delay-ms N  --malformed-replies  --cut-replies\n"
      "  --drop-transfer-after N  close the connection once a transfer passes N bytes\n"
      "  --discovery-copies N     answer each UDP GETPORT N times\n"
      "  --count-changes          print \"change N: COMMAND\" for each change the unit makes\n"
      "                           (a setting command, an image or page, MAC, save, reboot)\n"
      "  --cut-after-change N:hold|N:link-down:MS\n"
      "                           after change N hold its reply until the client closes the\n"
      "                           connection, or send none and leave the network for MS\n"
      "  --no-service-program     only the standard VXI-11 core channel, as any instrument\n"
      "  --idle-ms N              close a connection without a link after N ms without a\n"
      "                           call; NULL calls do not count (10000)\n"
      "  --linked-idle-ms N       a connection with links silent for N ms gives them up once\n"
      "                           another client is refused a link (300000)\n"
      "  --keepalive-idle-ms N  --keepalive-interval-ms N  --keepalive-probes N\n"
      "                           TCP keepalive: a vanished client's connection and links\n"
      "                           end after idle + interval x probes (30000, 10000, 6),\n"
      "                           whole seconds\n";
  for (const UnitSettingOption& setting : UnitSettingOptions()) {
    usage += "  --" + std::string(setting.name);
    // A nullptr valueName marks a switch, and a std::string cannot be built from it.
    if (setting.valueName != nullptr) usage += " " + std::string(setting.valueName);
    usage += "\n      " + std::string(setting.help) + "\n";
  }
  usage += "  --date and --reboot-silent-ms are other names of --firmware-date and --reboot-ms\n";
  return usage;
}

bool ParseSimulatorOptions(const std::vector<std::string>& args, SimulatorOptions& o,
                           std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (ParseToolSwitch(name, o)) continue;
    std::string settingName;
    const UnitSettingOption* setting = SharedSetting(name, settingName);
    // A shared setting without a value name is a switch, so the next argument is left for the next
    // round.
    if (setting != nullptr && setting->valueName == nullptr) {
      if (!ApplyUnitSetting("", settingName, "", o.unit, error)) return false;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = "missing value for " + name;
      return false;
    }
    // The extra step skips the value: for {"--core-port", "5000"} i goes from 0 to 1 here and to 2
    // in the loop header, which ends the walk. The value is taken as it stands, even if it begins
    // with dashes.
    const std::string& value = args[++i];
    const bool applied = setting != nullptr
                             ? ApplyUnitSetting("", settingName, value, o.unit, error)
                             : ParseToolValue(name, value, o, error);
    if (!applied) return false;
  }
  return true;
}

UnitConfig UnitConfigOf(const SimulatorOptions& options) {
  return WithUnitSettings(options.config, options.unit);
}

// main() calls this before the unit starts, so the first client already meets the faults. Defaults
// are passed on too, such as one discovery copy and -1 for dropTransferAfterBytes.
void ApplyFaults(const SimulatorOptions& o, UnitSimulator& unit) {
  for (const auto& [op, code] : o.failures) unit.failOperation(op, code);
  for (const auto& [area, code] : o.areaFailures) unit.failFlashArea(area, code);
  RefuseCommands(o.unit, unit);
  unit.setRebootReturn(o.rebootReturn, o.rebootLateExtraMs);
  unit.setReplyDelayMs(o.replyDelayMs);
  unit.setMalformedReplies(o.malformedReplies);
  unit.setCutReplies(o.cutReplies);
  unit.setDropTransferAfterBytes(o.dropTransferAfterBytes);
  unit.setDuplicateDiscoveryReplies(o.discoveryCopies);
  // 0 means that no cut was asked for, so the call is skipped; outageMs is 0 unless link-down set
  // it.
  if (o.cutAfterChange > 0) unit.cutAfterChange(o.cutAfterChange, o.changeCut, o.outageMs);
}

}  // namespace sim
