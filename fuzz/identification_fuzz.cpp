// The text functions that take the unit's answers apart, on arbitrary bytes.
#include "update/IdentificationText.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Runs each parser on the same input, built with its length so that zero bytes stay in the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const IdentificationFields fields = ParseIdentification(text);
  // However long the input, a parsed serial number must not exceed seven characters.
  if (fields.serialNumber.size() > 7) __builtin_trap();
  (void)DateValueText(fields.dateValue);

  const double value = NumericValue(text);
  (void)DateValueText(value);
  (void)LockStateValue(text);

  std::string remainder;
  const std::string digits = DateDigits(text, &remainder);
  (void)DateValueText(NumericValue(digits));
  return 0;
}
