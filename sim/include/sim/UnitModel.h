#pragma once

// The unit behind the network: its settings, command interpreter, flash areas and web pages.
// Not thread-safe; the server serialises every call.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/UnitSimulator.h"
#include "vxi11/protocol.h"

namespace sim {

// Codes of the service program (see docs/unit-service-protocol.md).
enum ServiceError : int {
  kServiceOk = vxi11::service::kErrNone,
  kServiceParameterError = vxi11::service::kErrParameter,
  kServiceNotSupported = vxi11::service::kErrNotSupported,
  kServiceLocked = vxi11::service::kErrCalibrationLocked,
  kServiceIoError = vxi11::service::kErrIo,
  kServiceImageCheckFailed = vxi11::service::kErrImageCheck,
};

constexpr int kFlashAreaBoot = vxi11::service::kAreaBootBlock;
constexpr int kFlashAreaFactory = vxi11::service::kAreaFactoryCode;
constexpr int kFlashAreaUser = vxi11::service::kAreaUserProgram;

// True for MAC texts of the form XX-XX-XX-XX-XX-XX (hex digits, either case).
bool IsValidMacText(const std::string& mac);
// The header of a command line as the interpreter reads it: the text before the first space,
// in upper case, without a line end ("diag:sn 12\r\n" gives "DIAG:SN").
std::string CommandHeader(const std::string& line);
// True for plain file names: not empty, no '/', '\\' or "..".
bool IsPlainPageName(const std::string& name);

class UnitModel {
 public:
  UnitModel(UnitState initial, std::string factoryMac);

  // Runs one command line; a line end ("\n" or "\r\n") may close it. Queries return their
  // answer without a line end, other commands nothing. Faults queue an error for SYST:ERR?.
  std::optional<std::string> execute(const std::string& line);

  std::string identification() const;
  const UnitState& running() const { return running_; }
  const UnitState& saved() const { return saved_; }

  // Service program.
  int setMac(const std::string& mac);
  void commit() { saved_ = running_; }
  // A checked image for an area; a factory image takes effect at the next reboot. Gives back
  // the image it replaced, whose memory the next transfer may reuse.
  std::vector<std::uint8_t> writeFlashArea(int area, std::vector<std::uint8_t> image,
                                           const std::string& revision,
                                           const std::string& firmwareDate);
  void storeWebPage(const std::string& name, std::vector<std::uint8_t> bytes);
  // Power cycle: runs what was saved and, after a new factory image, that image's firmware.
  void reboot();

  const std::map<int, std::vector<std::uint8_t>>& flashAreas() const { return flash_; }
  const std::map<std::string, std::vector<std::uint8_t>>& webPages() const { return pages_; }

 private:
  struct PendingFirmware {
    std::string revision;
    std::string firmwareDate;
  };

  void queueError(int code, const char* text);
  bool refusedWhileLocked();

  UnitState running_;
  UnitState saved_;
  std::string factoryMac_;
  std::map<int, std::vector<std::uint8_t>> flash_;
  std::map<std::string, std::vector<std::uint8_t>> pages_;
  std::optional<PendingFirmware> newFirmware_;
  int errorCode_ = 0;
  std::string errorText_ = "No error";
};

}  // namespace sim
