#include "update/FactRules.h"

#include "core/SystemConstants.h"
#include "vxi11/mac_text.h"
#include "vxi11/serial_text.h"

#include <cstdio>

namespace {
constexpr std::size_t kCalibrationDateMaxLength = 32;
// A unit without user identification answers its query with a text that begins so.
constexpr char kFactoryIdentificationMarker[] = "Manufacturer";

// "0x0A": how a byte that may not be sent is named.
std::string ByteName(unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", c);
  return text;
}

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0);
}

// The first control byte of `text`, named; empty when it has none.
std::string ControlByteProblem(const std::string& text) {
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n') return "holds a line feed";
    if (c == '\r') return "holds a carriage return";
    if (IsControl(c)) return "holds the control byte " + ByteName(c);
  }
  return {};
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

std::string SerialNumberProblem(const std::string& serial) {
  if (serial.empty()) return "is blank";
  if (std::string control = ControlByteProblem(serial); !control.empty()) return control;
  if (serial.size() > vxi11::kSerialTextMaxLength)
    return "is longer than " + std::to_string(vxi11::kSerialTextMaxLength) + " characters";
  if (!vxi11::IsSerialText(serial)) return "holds a space, comma, semicolon or non-ASCII byte";
  return {};
}

std::string MacAddressProblem(const std::string& mac) {
  if (vxi11::IsMacText(mac)) return {};
  if (std::string control = ControlByteProblem(mac); !control.empty()) return control;
  return "is not six two-digit hex numbers joined by '-'";
}

std::string UserIdentificationProblem(const std::string& reply) {
  // A reply may end its line with a carriage return, which the unit takes as the end of the
  // command's line again: it sends nothing more.
  const std::string text =
      !reply.empty() && reply.back() == '\r' ? reply.substr(0, reply.size() - 1) : reply;
  if (std::string control = ControlByteProblem(text); !control.empty()) return control;
  if (text.size() > static_cast<std::size_t>(kReplyBufferLength))
    return "is longer than " + std::to_string(kReplyBufferLength) + " characters";
  if (text.find(';') != std::string::npos) return "holds a semicolon";
  if (text.rfind(kFactoryIdentificationMarker, 0) == 0) return "begins as the unit's factory text";
  return {};
}

std::string CalibrationDateProblem(const std::string& date) {
  if (std::string control = ControlByteProblem(date); !control.empty()) return control;
  if (date.size() > kCalibrationDateMaxLength)
    return "is longer than " + std::to_string(kCalibrationDateMaxLength) + " characters";
  for (const char c : date) {
    if (!IsDigit(c) && std::string("-./: ").find(c) == std::string::npos) return "is not a date";
  }
  return {};
}

std::string RevisionProblem(const std::string& revision) {
  const std::size_t point = revision.find('.');
  const auto digits = [&](std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
      if (!IsDigit(revision[i])) return false;
    return true;
  };
  if (point == std::string::npos || !digits(0, point) || !digits(point + 1, revision.size()))
    return "is not digits, a point and digits";
  return {};
}

std::optional<FactProblem> FactsProblem(const UnitFacts& facts) {
  const auto failed = [](const char* value, std::string why) -> std::optional<FactProblem> {
    if (why.empty()) return std::nullopt;
    return FactProblem{value, std::move(why)};
  };
  std::optional<FactProblem> problem;
  if (!facts.serialNumber.empty())
    problem = failed("serial number", SerialNumberProblem(facts.serialNumber));
  if (!problem && !facts.macAddress.empty())
    problem = failed("MAC address", MacAddressProblem(facts.macAddress));
  if (!problem && facts.hasUserIdentification)
    problem = failed("user identification", UserIdentificationProblem(facts.userIdentification));
  if (!problem) problem = failed("calibration date", CalibrationDateProblem(facts.calibrationDate));
  return problem;
}
