// The one parser both front ends read their command lines with, and the one help layout: what
// is an option, a value or a word, what is refused in which words, and how the help is laid out.
#include "startup/CommandLine.h"
#include "startup/HelpText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

const std::vector<OptionEntry> kTable = {
    {"help", "", "Shows the help.", "h"},
    {"version", "", "Shows the version.", "v"},
    {"yes", "", "Confirms.", ""},
    {"files", "folder", "Where the files are.", ""},
};

// The options and words `arguments` gave, as "name=value ... | words", or the problem.
std::string Reading(const Arguments& arguments) {
  Arguments line{"program"};
  line.insert(line.end(), arguments.begin(), arguments.end());
  ParsedCommandLine parsed;
  std::string problem;
  if (!ParseCommandLine(kTable, line, parsed, problem)) return problem;
  std::string text;
  for (const OptionEntry& option : kTable) {
    for (const std::string& value : parsed.values(option.name))
      text += option.name + "=" + value + " ";
  }
  text += "|";
  for (const std::string& word : parsed.words()) text += " " + word;
  return text;
}

TEST(CommandLineTest, ReadsOptionsValuesAndWordsInAnyOrder) {
  const struct {
    Arguments given;
    const char* read;
  } cases[] = {
      {{}, "|"},
      {{"update", "192.168.0.254", "--yes"}, "yes= | update 192.168.0.254"},
      {{"--files", "units", "find"}, "files=units | find"},
      {{"--files=units", "--files", "later"}, "files=units files=later |"},
      {{"--files="}, "files= |"},
      // A value is the next argument, whatever it looks like.
      {{"--files", "--version"}, "files=--version |"},
      {{"-hv"}, "help= version= |"},
      {{"--", "--yes", "-h"}, "| --yes -h"},
      {{"-", "find"}, "| - find"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.given));
    EXPECT_EQ(Reading(c.given), c.read);
  }
}

TEST(CommandLineTest, RefusesWhatTheTableDoesNotAllowInTheProgramsWords) {
  const struct {
    Arguments given;
    const char* problem;
  } cases[] = {
      {{"--no-such"}, "Unknown option 'no-such'."},
      {{"--a", "find", "--b"}, "Unknown options: a, b."},
      {{"-help"}, "Unknown options: e, l, p."},
      {{"--files"}, "Missing value after '--files'."},
      {{"--yes=1"}, "Unexpected value after '--yes'."},
      {{"-h=1"}, "Unexpected value after '-h'."},
      // A misused option is named before unknown ones.
      {{"--nope", "--yes=no", "--files"}, "Unexpected value after '--yes'."},
      // Help is no way around a wrong option.
      {{"--help", "--nope"}, "Unknown option 'nope'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.given));
    EXPECT_EQ(Reading(c.given), c.problem);
  }
}

// The names take one column as wide as the longest and one more; each help is wrapped beside
// them, its first line up to the 79th column and the lines after it up to the 80th.
TEST(HelpTextTest, LaysOutTheUsageTheOptionsAndTheWords) {
  const std::string five = "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi";
  const HelpPage page{"./program",
                      "Does one thing.",
                      {{"help", "", "Shows the help.", "h"},
                       {"files", "folder", five + " abcdefghij " + five + " end", ""}},
                      {{"command", "What to do.", "command [ADDRESS]"}}};
  const std::string column(2 + 17 + 1, ' ');
  EXPECT_EQ(HelpText(page),
            "Usage: ./program [options] command [ADDRESS]\n"
            "Does one thing.\n"
            "\n"
            "Options:\n"
            "  -h, --help        Shows the help.\n"
            "  --files <folder>  " +
                five + "\n" +                           // 79 columns with the next word
                column + "abcdefghij " + five + "\n" +  // 80 columns
                column +
                "end\n"
                "\n"
                "Arguments:\n"
                "  command           What to do.\n");
}

}  // namespace
