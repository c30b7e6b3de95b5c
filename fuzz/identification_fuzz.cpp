// The text functions that take the unit's answers apart, on arbitrary text.
#include "update/IdentificationText.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const IdentificationFields fields = ParseIdentification(text);
  if (fields.serialNumber.size() > 7) __builtin_trap();
  (void)DateValueText(fields.dateValue);

  const double value = NumericValue(text);
  (void)DateValueText(value);
  (void)LockStateValue(text);

  QString remainder;
  const QString digits = DateDigits(text, &remainder);
  (void)DateValueText(NumericValue(digits));
  return 0;
}
