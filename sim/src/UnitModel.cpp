#include "sim/UnitModel.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "vxi11/mac_text.h"
#include "vxi11/serial_text.h"

namespace sim {
namespace {

constexpr int kUndefinedHeader = -113;
constexpr const char* kUndefinedHeaderText = "Undefined header";
constexpr int kMissingParameter = -109;
constexpr const char* kMissingParameterText = "Missing parameter";
constexpr int kIllegalParameter = -224;
constexpr const char* kIllegalParameterText = "Illegal parameter value";
constexpr int kCommandProtected = -203;
constexpr const char* kCommandProtectedText = "Command protected";

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// "180315" reads "18.03.15"; any other form is shown as it stands.
std::string DottedDate(const std::string& yymmdd) {
  if (yymmdd.size() != 6) return yymmdd;
  return yymmdd.substr(0, 2) + "." + yymmdd.substr(2, 2) + "." + yymmdd.substr(4, 2);
}

}  // namespace

bool IsValidMacText(const std::string& mac) {
  return vxi11::IsMacText(mac);
}

// Without a space, find gives npos and substr takes the whole line. "cal:lock 1\r\n" becomes
// "CAL:LOCK", while a line that starts with a space gives an empty header.
std::string CommandHeader(const std::string& line) {
  const std::string command = WithoutLineEnd(line);
  return Upper(command.substr(0, command.find(' ')));
}

// Keeps a page name from reaching into another directory. The test for ".." is broad: "a..b" is
// refused as well.
bool IsPlainPageName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

UnitModel::UnitModel(UnitState initial, std::string factoryMac)
    : running_(initial), saved_(std::move(initial)), factoryMac_(std::move(factoryMac)) {}

std::string UnitModel::identification() const {
  // A raw identification replaces the composed text entirely, so revision, serial and date don't
  // show while it is set.
  if (!running_.rawIdn.empty()) return running_.rawIdn;
  return running_.manufacturer + ", " + running_.model + ", " + running_.serial + ", Rev " +
         running_.revision + " Ver " + DottedDate(running_.firmwareDate);
}

// There is room for one error only: a newer one overwrites it, and a command that succeeds leaves
// it in place.
void UnitModel::queueError(int code, const char* text) {
  errorCode_ = code;
  errorText_ = text;
}

// Queues the error itself when it returns true, so the caller only has to skip the change.
bool UnitModel::refusedWhileLocked() {
  if (!running_.calLocked) return false;
  queueError(kCommandProtected, kCommandProtectedText);
  return true;
}

std::optional<std::string> UnitModel::execute(const std::string& rawLine) {
  const std::string line = WithoutLineEnd(rawLine);
  const auto space = line.find(' ');
  const std::string header = CommandHeader(line);
  // The argument is everything after the first space, kept as sent (texts may hold spaces).
  const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
  const std::string value = Trimmed(argument);

  if (header == "DIAG:IDN?" || header == "*IDN?") return identification();
  if (header == "CAL:LOCK?") return std::string(running_.calLocked ? "1" : "0");
  if (header == "CAL:IDN?") {
    if (!running_.userIdn.empty()) return running_.userIdn;
    return "Manufacturer " + running_.manufacturer + ", Model " + running_.model;
  }
  if (header == "CAL:DATE?") return running_.calDate;
  if (header == "SYST:ERR?") {
    std::string answer = std::to_string(errorCode_) + ",\"" + errorText_ + "\"";
    queueError(0, "No error");
    return answer;
  }

  const bool needsValue = header == "CAL:LOCK" || header == "CAL:IDN" || header == "CAL:DATE" ||
                          header == "DIAG:REV" || header == "DIAG:SN" || header == "*SAV";
  if (!needsValue) {
    queueError(kUndefinedHeader, kUndefinedHeaderText);
    return std::nullopt;
  }
  if (value.empty()) {
    queueError(kMissingParameter, kMissingParameterText);
    return std::nullopt;
  }
  if (header == "CAL:LOCK") {
    if (value != "0" && value != "1") {
      queueError(kIllegalParameter, kIllegalParameterText);
    } else {
      running_.calLocked = value == "1";
    }
  } else if (header == "*SAV") {
    if (value != "0") {
      queueError(kIllegalParameter, kIllegalParameterText);
    } else {
      commit();
    }
  } else if (refusedWhileLocked()) {
    // The protected settings stay as they are.
  } else if (header == "CAL:IDN") {
    running_.userIdn = argument;
  } else if (header == "CAL:DATE") {
    running_.calDate = argument;
  } else if (header == "DIAG:REV") {
    running_.revision = value;
  } else if (header == "DIAG:SN") {
    // The serial field holds only what reads back as the same number.
    if (!vxi11::IsSerialText(value)) {
      queueError(kIllegalParameter, kIllegalParameterText);
    } else {
      running_.serial = value;
    }
  }
  return std::nullopt;
}

int UnitModel::setMac(const std::string& mac) {
  // The lock is tested first, so a locked unit reports that even for a malformed address.
  if (running_.calLocked) return kServiceLocked;
  if (!IsValidMacText(mac)) return kServiceParameterError;
  running_.mac = Upper(mac);
  return kServiceOk;
}

std::vector<std::uint8_t> UnitModel::writeFlashArea(int area, std::vector<std::uint8_t> image,
                                                    const std::string& revision,
                                                    const std::string& firmwareDate) {
  // After the swap, image holds the area's former content, which is returned so that the caller
  // can reuse its memory.
  flash_[area].swap(image);
  if (area == kFlashAreaFactory) newFirmware_ = PendingFirmware{revision, firmwareDate};
  return image;
}

void UnitModel::storeWebPage(const std::string& name, std::vector<std::uint8_t> bytes) {
  pages_[name] = std::move(bytes);
}

void UnitModel::reboot() {
  // Whatever was changed but not committed is lost here, including the lock and calibration date.
  running_ = saved_;
  if (newFirmware_) {
    // New factory firmware starts from its own defaults; lock and calibration date survive.
    running_.revision = newFirmware_->revision;
    running_.firmwareDate = newFirmware_->firmwareDate;
    running_.serial.clear();
    running_.mac = factoryMac_;
    running_.userIdn.clear();
    running_.rawIdn.clear();
    // Saved as well, or the next reboot would bring back the old revision and serial. Resetting
    // newFirmware_ makes the defaults apply just once.
    saved_ = running_;
    newFirmware_.reset();
  }
  queueError(0, "No error");
}

}  // namespace sim
