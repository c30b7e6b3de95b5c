/*
 * Sorts a program's arguments into options and plain words, guided by a table of option entries.
 * One pass hands each argument to the reader for long options or the one for short switches; both
 * file what they find under the option's long name and note errors in a shared Problems. An error
 * does not stop the pass, so one message can name all unknown options. The lookups then work on
 * the finished map.
 */
#include "startup/CommandLine.h"

namespace {

// The result points into `table`, so it holds only while the table is unchanged. The first match
// wins.
const OptionEntry* Named(const std::vector<OptionEntry>& table, const std::string& name) {
  for (const OptionEntry& option : table) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

const OptionEntry* WithShortName(const std::vector<OptionEntry>& table, char name) {
  for (const OptionEntry& option : table) {
    if (option.shortNames.find(name) != std::string::npos) return &option;
  }
  return nullptr;
}

// What went wrong while reading: the first misused option counts more than unknown ones, as
// the programs have always said it.
struct Problems {
  std::string misuse;
  std::vector<std::string> unknown;

  void misused(const std::string& text) {
    if (misuse.empty()) misuse = text;
  }
  // Needs at least one recorded problem; with none it would still return an "Unknown options"
  // line.
  std::string text() const {
    if (!misuse.empty()) return misuse;
    if (unknown.size() == 1) return "Unknown option '" + unknown.front() + "'.";
    std::string names;
    for (const std::string& name : unknown) names += (names.empty() ? "" : ", ") + name;
    return "Unknown options: " + names + ".";
  }
};

// Reads one "--name[=value]" at arguments[i]; its value may be the next argument.
void ReadLongOption(const std::vector<OptionEntry>& table,
                    const std::vector<std::string>& arguments, std::size_t& i,
                    std::map<std::string, std::vector<std::string>>& given, Problems& problems) {
  const std::string& argument = arguments[i];
  const std::size_t equals = argument.find('=');
  // For "--port=80" the '=' is at 6, so 4 characters from index 2 give "port"; without '=' the
  // count is npos and takes the rest.
  const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
  const OptionEntry* option = Named(table, name);
  if (option == nullptr) {
    // A value after an unknown option is not skipped: in "--foo bar", "bar" is read next as an
    // argument of its own.
    problems.unknown.push_back(name);
    return;
  }
  const std::string shown = "'--" + name + "'";
  if (option->valueName.empty()) {
    if (equals != std::string::npos) problems.misused("Unexpected value after " + shown + ".");
    given[name].emplace_back();
  } else if (equals != std::string::npos) {
    // Only the first '=' separates, so "--x=a=b" gives "a=b" and "--x=" an empty value.
    given[name].push_back(argument.substr(equals + 1));
  } else if (i + 1 < arguments.size()) {
    // Advances the caller's index so that the value is not read again as an argument. It is taken
    // even when it starts with '-'.
    given[name].push_back(arguments[++i]);
  } else {
    problems.misused("Missing value after " + shown + ".");
  }
}

// Reads "-hv": each character a switch of its own.
void ReadShortSwitches(const std::vector<OptionEntry>& table, const std::string& argument,
                       std::map<std::string, std::vector<std::string>>& given, Problems& problems) {
  for (std::size_t at = 1; at < argument.size(); ++at) {
    const std::string name(1, argument[at]);
    if (argument[at] == '=') {
      problems.misused("Unexpected value after '-" + std::string(1, argument[at - 1]) + "'.");
      return;
    }
    const OptionEntry* option = WithShortName(table, argument[at]);
    if (option == nullptr) {
      problems.unknown.push_back(name);
    } else {
      // Filed under the long name, so both spellings share one entry; the empty text marks one
      // occurrence.
      given[option->name].emplace_back();
    }
  }
}

}  // namespace

std::string ParsedCommandLine::value(const std::string& name) const {
  const auto found = given_.find(name);
  // The last value given wins. back() is safe because an entry is only created together with its
  // first value. A switch and an option not given both yield an empty text.
  return found == given_.end() ? std::string() : found->second.back();
}

std::vector<std::string> ParsedCommandLine::values(const std::string& name) const {
  const auto found = given_.find(name);
  return found == given_.end() ? std::vector<std::string>() : found->second;
}

bool ParseCommandLine(const std::vector<OptionEntry>& table,
                      const std::vector<std::string>& arguments, ParsedCommandLine& parsed,
                      std::string& problem) {
  parsed = ParsedCommandLine();
  Problems problems;
  bool wordsOnly = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An empty argument and a lone "-" count as words. After "--" everything does, a second "--"
    // included.
    if (wordsOnly || argument.size() < 2 || argument[0] != '-') {
      parsed.words_.push_back(argument);
    } else if (argument == "--") {
      wordsOnly = true;
    } else if (argument[1] == '-') {
      ReadLongOption(table, arguments, i, parsed.given_, problems);
    } else {
      ReadShortSwitches(table, argument, parsed.given_, problems);
    }
  }
  if (problems.misuse.empty() && problems.unknown.empty()) return true;
  problem = problems.text();
  return false;
}
