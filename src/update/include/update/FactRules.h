#pragma once

#include "core/UnitFacts.h"

#include <optional>
#include <string>

// The rules every value must pass before it goes to a unit, whatever it came from (the unit
// itself, the bench's journal or the shop's database): the same rules the unit's own fields
// follow. Each check returns why the value fails, empty when it passes.

// One to seven characters of the serial field: no space, comma, semicolon or control byte.
std::string SerialNumberProblem(const std::string& serial);
// Six two-digit hex numbers joined by '-' ("00-0D-3F-12-34-56").
std::string MacAddressProblem(const std::string& mac);
// Printable bytes only (no line feed, carriage return, other control byte or semicolon), at
// most the length of the unit's reply, and not the factory text the unit answers without one;
// a carriage return that ends the unit's reply line is its line end, not part of the text.
std::string UserIdentificationProblem(const std::string& text);
// Empty (unknown), or at most 32 digits and the separators "-./: " of a date.
std::string CalibrationDateProblem(const std::string& date);
// Digits, a point, digits ("00.07").
std::string RevisionProblem(const std::string& revision);

// The first value of `facts` that may not go to a unit: which it is and why.
struct FactProblem {
  std::string value;  // "serial number", "MAC address", "user identification", ...
  std::string why;
  std::string line() const { return "its " + value + " " + why; }
};
// Checks the values a record or the unit would restore: the serial number (unless blank),
// the MAC address (unless blank), the user identification (when it holds one) and the
// calibration date.
std::optional<FactProblem> FactsProblem(const UnitFacts& facts);
