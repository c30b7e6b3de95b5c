/*
 * Builds the whole --help text as one string from a HelpPage. HelpText() measures the options'
 * names first, because all entries share one column, then lets Entry() lay out each option and
 * word. Entry() gets its help lines from Wrapped(), which splits the text with Words(), so line
 * breaks and repeated spaces in a help text vanish.
 */
#include "startup/HelpText.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr std::size_t kLineColumns = 79;
constexpr std::size_t kWidestNameColumn = 50;
constexpr char kIndent[] = "  ";

// "-h, --help" or "--files <folder>".
std::string Names(const OptionEntry& option) {
  std::string names;
  // Short names "?h" with the name "help" give "-?, -h, --help".
  for (const char shortName : option.shortNames) names += std::string("-") + shortName + ", ";
  names += "--" + option.name;
  if (!option.valueName.empty()) names += " <" + option.valueName + ">";
  return names;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// `help` in lines of at most `width` characters, the first line one shorter: the layout the
// programs' help has always had.
std::vector<std::string> Wrapped(const std::string& help, std::size_t width) {
  // One empty line to begin with, so an entry without help still gets a line that shows its names.
  std::vector<std::string> lines(1);
  for (const std::string& word : Words(help)) {
    const std::size_t room = lines.size() == 1 ? width - 1 : width;
    std::string& line = lines.back();
    if (line.empty()) {
      // Taken without a length test: a word wider than the room is never cut, it overhangs.
      line = word;
    } else if (line.size() + 1 + word.size() <= room) {
      line += " " + word;
    } else {
      lines.push_back(word);
    }
  }
  return lines;
}

// One entry: its names padded to the column, its help beside them.
std::string Entry(const std::string& names, std::size_t column, const std::string& help) {
  // With a column of 17 the width is 79 - 2 - 17 = 60. The first line then holds 59 characters and
  // ends at 2 + 17 + 1 + 59 = 79.
  const std::size_t width = kLineColumns - (sizeof kIndent - 1) - column;
  std::string text;
  bool first = true;
  for (const std::string& line : Wrapped(help, width)) {
    std::string shown = first ? names : std::string();
    // Pads but never cuts: names wider than the column push their first help line to the right.
    shown.resize(std::max(shown.size(), column), ' ');
    text += kIndent + shown + " " + line + "\n";
    first = false;
  }
  return text;
}

}  // namespace

std::string HelpText(const HelpPage& page) {
  std::string usage = page.program;
  if (!page.options.empty()) usage += " [options]";
  for (const WordEntry& word : page.words) usage += " " + word.syntax;
  std::string text = "Usage: " + usage + "\n";
  if (!page.description.empty()) text += page.description + "\n";
  text += "\n";

  std::size_t column = 0;
  for (const OptionEntry& option : page.options) column = std::max(column, Names(option).size());
  // "--files <folder>" as the longest names (16) gives column 17. The cap of 50 leaves a width of
  // at least 27, so the unsigned subtractions in Entry() and Wrapped() cannot wrap around.
  column = std::min(kWidestNameColumn, column + 1);
  if (!page.options.empty()) text += "Options:\n";
  for (const OptionEntry& option : page.options) text += Entry(Names(option), column, option.help);
  if (page.words.empty()) return text;
  if (!page.options.empty()) text += "\n";
  text += "Arguments:\n";
  for (const WordEntry& word : page.words) text += Entry(word.name, column, word.help);
  return text;
}
