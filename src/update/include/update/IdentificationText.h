#pragma once

#include <cstdint>
#include <string>

// Pure text functions that take the unit's answers apart. No state, no window, no library:
// easy to test and to fuzz. Texts are bytes as the unit sent them.

// The decimal number at the start of `text` (optional sign, digits, optional fraction);
// spaces are skipped wherever they stand, reading stops at the first character that cannot
// continue the number; 0 when the text begins with no number.
double NumericValue(const std::string& text);

// The calibration lock state of a "CAL:LOCK?" reply: its numeric value rounded to the nearest
// whole number, halves to even. A value outside the 16-bit range counts as not locked (0).
std::int16_t LockStateValue(const std::string& reply);

// What identification takes out of an identification string such as
// "Vantrel Electronics, 6210, 123456,Rev 00.07 Ver 18.08.31".
struct IdentificationFields {
  std::string serialNumber;     // up to seven characters before the third comma, leading spaces off
  bool hasSerialField = false;  // a third comma closes the serial field (it may be blank)
  std::string revision;         // the word after "Rev" in the firmware field: "00.07"
  std::string dateDigits;       // the date after "Ver" with its dots taken out: "180831"
  double dateValue = 0;         // numeric value of dateDigits
  std::string workingText;      // what the walk leaves of the string (the last remainder)
};

IdentificationFields ParseIdentification(const std::string& identification);

// The date digits of a firmware date text: yy.mm.dd gives yymmdd. A text without dots is
// taken whole; a text with fewer than two dots repeats its last part. `remainder`, when
// given, receives what is left of the text after the parts were taken.
std::string DateDigits(const std::string& dateText, std::string* remainder = nullptr);

// Number text of a date value, as the verdict lines show it (" 180315", "-5").
std::string DateValueText(double value);
