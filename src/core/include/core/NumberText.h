#pragma once

#include <string>

// Decimal text of a number with one leading space when it is 0 or positive and a minus sign
// when it is negative: " 5", " 0", "-1". Status codes follow their message directly.
std::string NumberText(long long value);
