#pragma once

#include "core/Outcomes.h"
#include "core/SystemConstants.h"

#include <initializer_list>
#include <string>
#include <vector>

// Texts for readable expectations in the update's tests.

// The lines joined as a multi-line text shows them.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : kLineBreak) + line;
  return text;
}

inline bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Values to restore as "what: value".
inline std::vector<std::string> ValueTexts(const std::vector<ValueToRestore>& values) {
  std::vector<std::string> texts;
  for (const ValueToRestore& value : values) texts.push_back(value.what + ": " + value.value);
  return texts;
}
