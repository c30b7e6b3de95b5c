#include "update/IdentificationText.h"

#include "core/Reporting.h"

#include <cmath>
#include <limits>

namespace {
constexpr int kSerialWindow = 7;
constexpr int kSerialFieldPass = 3;
constexpr int kFieldPasses = 4;
constexpr int kDateParts = 3;
constexpr int kDatePartWidth = 2;
const QLatin1String kFirmwareDateMarker("Ver");
const QLatin1String kRevisionMarker("Rev");

QString WithoutLeadingSpaces(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && text.at(start) == QLatin1Char(' ')) ++start;
  return text.mid(start);
}

bool IsDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The word after "Rev" in the firmware field, empty when the marker is missing.
QString Revision(const QString& firmwareField) {
  const qsizetype marker = firmwareField.indexOf(kRevisionMarker);
  if (marker < 0) return {};
  const QString rest = WithoutLeadingSpaces(firmwareField.mid(marker + kRevisionMarker.size()));
  return rest.section(QLatin1Char(' '), 0, 0);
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

double NumericValue(const QString& text) {
  qsizetype i = 0;
  const auto skipSpaces = [&] {
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
  };
  skipSpaces();
  double sign = 1;
  if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
    if (text.at(i) == QLatin1Char('-')) sign = -1;
    ++i;
  }
  double value = 0;
  double scale = 0;  // 0 while reading the whole part, then the weight of the next decimal
  for (;; ++i) {
    skipSpaces();
    if (i >= text.size()) break;
    const QChar c = text.at(i);
    if (IsDigit(c)) {
      const int digit = c.unicode() - '0';
      if (scale == 0) {
        value = value * 10 + digit;
      } else {
        value += digit * scale;
        scale /= 10;
      }
    } else if (c == QLatin1Char('.') && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  return sign * value;
}

std::int16_t LockStateValue(const QString& reply) {
  const double rounded = RoundHalfToEven(NumericValue(reply));
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
        rounded <= std::numeric_limits<std::int16_t>::max()))
    return 0;
  return static_cast<std::int16_t>(rounded);
}

QString DateDigits(const QString& dateText, QString* remainder) {
  QString rest = dateText;
  if (remainder) *remainder = rest;
  if (!rest.contains(QLatin1Char('.'))) return rest;
  QString digits;
  for (int part = 0; part < kDateParts; ++part) {
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
      digits += rest.left(dot);
      rest = rest.mid(dot + 1);
    } else {
      digits += rest.left(kDatePartWidth);
    }
  }
  if (remainder) *remainder = rest;
  return digits;
}

IdentificationFields ParseIdentification(const QString& idn) {
  IdentificationFields fields;
  QString rest = idn;
  for (int pass = 1; pass <= kFieldPasses; ++pass) {
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (pass == kSerialFieldPass) {
      // The seven characters before the comma; a short field, or no comma at all, gives only
      // the characters that exist there.
      const qsizetype end = comma < 0 ? 0 : comma;
      const qsizetype start = end > kSerialWindow ? end - kSerialWindow : 0;
      fields.serialNumber = WithoutLeadingSpaces(rest.mid(start, end - start));
      fields.hasSerialField = comma >= 0;
    }
    if (comma >= 0) rest = rest.mid(comma + 1);
  }

  fields.revision = Revision(rest);

  // The date follows "Ver". Without the marker the marker's length is still skipped, so the
  // text is read from its third character on.
  const qsizetype markerPosition = rest.indexOf(kFirmwareDateMarker) + 1;  // from 1, 0 = none
  rest = WithoutLeadingSpaces(rest.mid(markerPosition + kFirmwareDateMarker.size() - 1));

  fields.dateDigits = DateDigits(rest, &fields.workingText);
  fields.dateValue = NumericValue(fields.dateDigits);
  return fields;
}

QString DateValueText(double value) {
  constexpr double kLargestExact = 9.0e15;
  if (std::fabs(value) < kLargestExact) return NumberText(static_cast<long long>(value));
  const QString digits = QString::number(value, 'g', 15);
  return value < 0 ? digits : QStringLiteral(" ") + digits;
}
