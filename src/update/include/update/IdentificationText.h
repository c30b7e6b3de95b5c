#pragma once

#include <QString>

#include <cstdint>

// Pure text functions that take the unit's answers apart. No record, no window, no library:
// easy to test and to fuzz.

// The decimal number at the start of `text` (optional sign, digits, optional fraction);
// spaces are skipped wherever they stand, reading stops at the first character that cannot
// continue the number; 0 when the text begins with no number.
double NumericValue(const QString& text);

// The calibration lock state of a "CAL:LOCK?" reply: its numeric value rounded to the nearest
// whole number, halves to even. A value outside the 16-bit range counts as not locked (0).
std::int16_t LockStateValue(const QString& reply);

// What identification takes out of an identification string such as
// "Vantrel Electronics, 6210, 123456,Rev 00.07 Ver 18.08.31".
struct IdentificationFields {
  QString serialNumber;         // up to seven characters before the third comma, leading spaces off
  bool hasSerialField = false;  // a third comma closes the serial field (it may be blank)
  QString revision;             // the word after "Rev" in the firmware field: "00.07"
  QString dateDigits;           // the date after "Ver" with its dots taken out: "180831"
  double dateValue = 0;         // numeric value of dateDigits
  QString workingText;          // what the walk leaves of the string (the last remainder)
};

IdentificationFields ParseIdentification(const QString& idn);

// The date digits of a firmware date text: yy.mm.dd gives yymmdd. A text without dots is
// taken whole; a text with fewer than two dots repeats its last part. `remainder`, when
// given, receives what is left of the text after the parts were taken.
QString DateDigits(const QString& dateText, QString* remainder = nullptr);

// Number text of a date value, as the verdict lines show it (' 180315', '-5').
QString DateValueText(double value);
