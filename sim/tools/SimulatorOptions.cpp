#include "SimulatorOptions.h"

#include <cstdlib>
#include <functional>

namespace sim {
namespace {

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

bool ToNumber(const std::string& text, long long low, long long high, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return *end == '\0' && out >= low && out <= high;
}

// "NAME=CODE" split in two; false when there is no '=' or the code is not a number.
bool NameAndCode(const std::string& text, std::string& name, int& code) {
  const auto eq = text.find('=');
  long long value = 0;
  if (eq == std::string::npos || !ToNumber(text.substr(eq + 1), -32768, 32767, value)) {
    return false;
  }
  name = text.substr(0, eq);
  code = static_cast<int>(value);
  return true;
}

// "--fail OP=CODE", "--fail-area AREA=CODE" or "--fail-command HEADER=CODE".
bool ParseFailure(const std::string& name, const std::string& value, SimulatorOptions& o,
                  std::string& error) {
  std::string what;
  int code = 0;
  if (!NameAndCode(value, what, code)) {
    error = "expected NAME=CODE after " + name;
    return false;
  }
  if (name == "--fail-command") {
    if (what.empty() || what.find(' ') != std::string::npos) {
      error = "bad command header " + what;
      return false;
    }
    o.commandFailures[what] = code;
    return true;
  }
  long long area = 0;
  if (name == "--fail") {
    const auto op = kOperationNames.find(what);
    if (op == kOperationNames.end()) {
      error = "unknown operation " + what;
      return false;
    }
    o.failures[op->second] = code;
  } else if (ToNumber(what, -1, 1000, area)) {
    o.areaFailures[static_cast<int>(area)] = code;
  } else {
    error = "bad area " + what;
    return false;
  }
  return true;
}

}  // namespace

const char* SimulatorUsage() {
  return "usage: unit6210-sim [options]\n"
         "  --address A              bind address (127.0.0.1)\n"
         "  --portmapper-port N      portmapper port, 0 = any (111)\n"
         "  --core-port N            core channel port, 0 = any (0)\n"
         "  --service-port N         service program port, 0 = any (0)\n"
         "  --max-recv-size N        largest device_write accepted (1024)\n"
         "  --reboot-silent-ms N     silence after a reboot (2000)\n"
         "  --serial S  --revision R  --date YYMMDD  --mac XX-XX-XX-XX-XX-XX\n"
         "  --factory-mac M  --user-idn TEXT  --cal-date TEXT  --locked\n"
         "  --raw-idn TEXT           identification answer served as given\n"
         "  --fail OP=CODE           make OP fail (create_link, device_write, device_read,\n"
         "                           device_docmd, destroy_link, get_interface_name, get_mac,\n"
         "                           set_mac, transfer_begin, transfer_data, transfer_end,\n"
         "                           commit, reboot)\n"
         "  --fail-area AREA=CODE    refuse writes of a flash area (-1, 100, 101) or pages (1000)\n"
         "  --fail-command HEADER=CODE  refuse device writes of a command by its header\n"
         "                           (the text before the first space, e.g. DIAG:SN=-203)\n"
         "  --reboot-return normal|never|late:MS\n"
         "  --reply-delay-ms N  --malformed-replies  --cut-replies\n"
         "  --drop-transfer-after N  close the connection once a transfer passes N bytes\n"
         "  --discovery-copies N     answer each UDP GETPORT N times\n";
}

bool ParseSimulatorOptions(const std::vector<std::string>& args, SimulatorOptions& o,
                           std::string& error) {
  UnitState& state = o.config.state;
  const std::map<std::string, std::string*> texts = {
      {"--address", &o.config.bindAddress},
      {"--serial", &state.serial},
      {"--revision", &state.revision},
      {"--date", &state.firmwareDate},
      {"--mac", &state.mac},
      {"--factory-mac", &o.config.factoryMac},
      {"--user-idn", &state.userIdn},
      {"--cal-date", &state.calDate},
      {"--raw-idn", &state.rawIdn},
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      o.help = true;
      continue;
    }
    if (name == "--locked") {
      state.calLocked = true;
      continue;
    }
    if (name == "--malformed-replies") {
      o.malformedReplies = true;
      continue;
    }
    if (name == "--cut-replies") {
      o.cutReplies = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = "missing value for " + name;
      return false;
    }
    const std::string& value = args[++i];
    long long number = 0;
    auto numberIn = [&](long long low, long long high) {
      if (ToNumber(value, low, high, number)) return true;
      error = "bad value for " + name + ": " + value;
      return false;
    };
    if (const auto it = texts.find(name); it != texts.end()) {
      *it->second = value;
    } else if (name == "--portmapper-port" || name == "--core-port" || name == "--service-port") {
      if (!numberIn(0, 65535)) return false;
      const auto port = static_cast<std::uint16_t>(number);
      (name == "--portmapper-port" ? o.config.portmapperPort
       : name == "--core-port"     ? o.config.corePort
                                   : o.config.servicePort) = port;
    } else if (name == "--max-recv-size") {
      if (!numberIn(1024, 1024 * 1024)) return false;
      o.config.maxRecvSize = static_cast<std::uint32_t>(number);
    } else if (name == "--reboot-silent-ms") {
      if (!numberIn(0, 600000)) return false;
      o.config.rebootSilentMs = static_cast<int>(number);
    } else if (name == "--reply-delay-ms") {
      if (!numberIn(0, 600000)) return false;
      o.replyDelayMs = static_cast<int>(number);
    } else if (name == "--drop-transfer-after") {
      if (!numberIn(0, 1LL << 32)) return false;
      o.dropTransferAfterBytes = number;
    } else if (name == "--discovery-copies") {
      if (!numberIn(1, 100)) return false;
      o.discoveryCopies = static_cast<int>(number);
    } else if (name == "--fail" || name == "--fail-area" || name == "--fail-command") {
      if (!ParseFailure(name, value, o, error)) return false;
    } else if (name == "--reboot-return") {
      if (value == "normal") {
        o.rebootReturn = RebootReturn::Normal;
      } else if (value == "never") {
        o.rebootReturn = RebootReturn::Never;
      } else if (value.rfind("late:", 0) == 0 && ToNumber(value.substr(5), 0, 600000, number)) {
        o.rebootReturn = RebootReturn::Late;
        o.rebootLateExtraMs = static_cast<int>(number);
      } else {
        error = "bad value for --reboot-return: " + value;
        return false;
      }
    } else {
      error = "unknown option " + name;
      return false;
    }
  }
  return true;
}

void ApplyFaults(const SimulatorOptions& o, UnitSimulator& unit) {
  for (const auto& [op, code] : o.failures) unit.failOperation(op, code);
  for (const auto& [area, code] : o.areaFailures) unit.failFlashArea(area, code);
  for (const auto& [header, code] : o.commandFailures) unit.failCommand(header, code);
  unit.setRebootReturn(o.rebootReturn, o.rebootLateExtraMs);
  unit.setReplyDelayMs(o.replyDelayMs);
  unit.setMalformedReplies(o.malformedReplies);
  unit.setCutReplies(o.cutReplies);
  unit.setDropTransferAfterBytes(o.dropTransferAfterBytes);
  unit.setDuplicateDiscoveryReplies(o.discoveryCopies);
}

}  // namespace sim
