/*
 * Formats integers with a sign column: 7 gives " 7", -7 stays "-7".
 */
#include "core/NumberText.h"

std::string NumberText(long long value) {
  const std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}
