// The text functions that take the unit's answers apart, and the rules every value passes
// before it goes to a unit, on arbitrary bytes.
#include "update/FactRules.h"
#include "update/IdentificationText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const IdentificationFields fields = ParseIdentification(text);
  if (fields.serialNumber.size() > 7) __builtin_trap();
  (void)DateValueText(fields.dateValue);

  const double value = NumericValue(text);
  (void)DateValueText(value);
  (void)LockStateValue(text);

  std::string remainder;
  const std::string digits = DateDigits(text, &remainder);
  (void)DateValueText(NumericValue(digits));

  // A value that passes its rule can send no second command and no control byte.
  const auto sendsNothingMore = [](const std::string& value, bool lineEndAllowed) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(value[i]);
      if (c == '\r' && lineEndAllowed && i + 1 == value.size()) continue;
      if (c < 0x20 || c == 0x7f || c == ';') return false;
    }
    return true;
  };
  if (SerialNumberProblem(text).empty() && (text.size() > 7 || !sendsNothingMore(text, false)))
    __builtin_trap();
  if (MacAddressProblem(text).empty() && (text.size() != 17 || !sendsNothingMore(text, false)))
    __builtin_trap();
  if (UserIdentificationProblem(text).empty() &&
      (text.size() > 101 || !sendsNothingMore(text, true)))
    __builtin_trap();
  if (CalibrationDateProblem(text).empty() && !sendsNothingMore(text, false)) __builtin_trap();
  return 0;
}
