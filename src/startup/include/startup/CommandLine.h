#pragma once

#include <map>
#include <string>
#include <vector>

// One option of a program's command line, as its parser reads it and its help shows it.
struct OptionEntry {
  std::string name;        // the long name, without dashes: "files" is given as --files
  std::string valueName;   // what the value is, "folder"; empty for a switch
  std::string help;        // one paragraph; the help text wraps it
  std::string shortNames;  // one character each, given as "-h"; switches only
};

// A command line read against a table of options: the options given, each with its values in
// the order given, and the words that are no option (a command, an address).
class ParsedCommandLine {
 public:
  bool isSet(const std::string& name) const { return given_.count(name) != 0; }
  // The last value given; empty when none was.
  std::string value(const std::string& name) const;
  // Every value given, in order; one empty value for each time a switch was given.
  std::vector<std::string> values(const std::string& name) const;
  const std::vector<std::string>& words() const { return words_; }

 private:
  friend bool ParseCommandLine(const std::vector<OptionEntry>&, const std::vector<std::string>&,
                               ParsedCommandLine&, std::string&);
  std::map<std::string, std::vector<std::string>> given_;
  std::vector<std::string> words_;
};

// Reads `arguments` (the program's name first; UTF-8) against `table`. An option is "--name",
// "--name=value" or "--name value"; "-hv" gives the switches -h and -v; after "--" everything
// is a word; an option may come after the words. False with `problem` when the command line
// has an option the table does not know ("Unknown option 'x'."), an option without its value
// ("Missing value after '--files'.") or a switch with one ("Unexpected value after '--yes'.").
bool ParseCommandLine(const std::vector<OptionEntry>& table,
                      const std::vector<std::string>& arguments, ParsedCommandLine& parsed,
                      std::string& problem);
