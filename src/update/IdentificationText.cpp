#include "update/IdentificationText.h"

#include "core/NumberText.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace {
constexpr std::size_t kSerialWindow = 7;
constexpr int kSerialFieldPass = 3;
constexpr int kFieldPasses = 4;
constexpr int kDateParts = 3;
constexpr std::size_t kDatePartWidth = 2;
constexpr int kLargeValueDigits = 15;
constexpr char kFirmwareDateMarker[] = "Ver";
constexpr char kRevisionMarker[] = "Rev";
constexpr std::size_t kMarkerLength = 3;

// The text from `position` on; empty when the text is shorter.
std::string From(const std::string& text, std::size_t position) {
  return position < text.size() ? text.substr(position) : std::string();
}

std::string WithoutLeadingSpaces(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The word after "Rev" in the firmware field, empty when the marker is missing.
std::string Revision(const std::string& firmwareField) {
  const std::size_t marker = firmwareField.find(kRevisionMarker);
  if (marker == std::string::npos) return {};
  const std::string rest = WithoutLeadingSpaces(From(firmwareField, marker + kMarkerLength));
  return rest.substr(0, rest.find(' '));
}

// Halves go to the even neighbour, whatever the floating-point rounding mode is.
double RoundHalfToEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction < 0.5) return lower;
  if (fraction > 0.5) return lower + 1;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}
}  // namespace

double NumericValue(const std::string& text) {
  std::size_t i = 0;
  const auto skipSpaces = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skipSpaces();
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  double scale = 0;  // 0 while reading the whole part, then the weight of the next decimal
  for (;; ++i) {
    skipSpaces();
    if (i >= text.size()) break;
    const char c = text[i];
    if (IsDigit(c)) {
      const int digit = c - '0';
      if (scale == 0) {
        value = value * 10 + digit;
      } else {
        value += digit * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  return sign * value;
}

std::int16_t LockStateValue(const std::string& reply) {
  const double rounded = RoundHalfToEven(NumericValue(reply));
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
        rounded <= std::numeric_limits<std::int16_t>::max()))
    return 0;
  return static_cast<std::int16_t>(rounded);
}

std::string DateDigits(const std::string& dateText, std::string* remainder) {
  std::string rest = dateText;
  if (remainder) *remainder = rest;
  if (rest.find('.') == std::string::npos) return rest;
  std::string digits;
  for (int part = 0; part < kDateParts; ++part) {
    const std::size_t dot = rest.find('.');
    if (dot != std::string::npos) {
      digits += rest.substr(0, dot);
      rest = rest.substr(dot + 1);
    } else {
      digits += rest.substr(0, kDatePartWidth);
    }
  }
  if (remainder) *remainder = rest;
  return digits;
}

IdentificationFields ParseIdentification(const std::string& identification) {
  IdentificationFields fields;
  std::string rest = identification;
  for (int pass = 1; pass <= kFieldPasses; ++pass) {
    const std::size_t comma = rest.find(',');
    const bool hasComma = comma != std::string::npos;
    if (pass == kSerialFieldPass) {
      // The seven characters before the comma; a short field, or no comma at all, gives only
      // the characters that exist there.
      const std::size_t end = hasComma ? comma : 0;
      const std::size_t start = end > kSerialWindow ? end - kSerialWindow : 0;
      fields.serialNumber = WithoutLeadingSpaces(rest.substr(start, end - start));
      fields.hasSerialField = hasComma;
    }
    if (hasComma) rest = rest.substr(comma + 1);
  }

  fields.revision = Revision(rest);

  // The date follows "Ver". Without the marker the marker's length is still skipped, so the
  // text is read from its third character on.
  const std::size_t marker = rest.find(kFirmwareDateMarker);
  const std::size_t markerPosition = marker == std::string::npos ? 0 : marker + 1;  // from 1
  rest = WithoutLeadingSpaces(From(rest, markerPosition + kMarkerLength - 1));

  fields.dateDigits = DateDigits(rest, &fields.workingText);
  fields.dateValue = NumericValue(fields.dateDigits);
  return fields;
}

std::string DateValueText(double value) {
  constexpr double kLargestExact = 9.0e15;
  if (std::fabs(value) < kLargestExact) return NumberText(static_cast<long long>(value));
  // The same text whatever the desktop's locale: a point, never a decimal comma.
  std::ostringstream digits;
  digits.imbue(std::locale::classic());
  digits.precision(kLargeValueDigits);
  digits << value;
  return value < 0 ? digits.str() : " " + digits.str();
}
