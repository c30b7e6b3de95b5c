/*
 * Defines the command line options that the front ends share and reads them back into
 * StartOptions. The simulated unit's options are not listed by hand: SimulatedUnitOptions() and
 * ReadStartOptions() both walk the table of sim::UnitSettingOptions() and build the same prefixed
 * names, so a new table entry is offered and read without a change here. Text meant for the unit
 * goes through UnitBytesOf(), which turns UTF-8 into single bytes.
 */
#include "startup/StartOptions.h"

#include "journal/ShopAddress.h"

#include <cstdlib>

namespace {

// Every setting of the simulated unit is an option "--sim-" + its name.
constexpr char kSimulationPrefix[] = "sim-";

// The code point of the UTF-8 sequence at text[at], which it steps past; U+FFFD for a byte
// that starts no whole sequence.
char32_t NextCodePoint(const std::string& text, std::size_t& at) {
  // Through unsigned char, because a plain char may be signed and bytes from 0x80 up would then
  // compare as negative.
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at++);
  if (lead < 0x80) return lead;
  // The lead byte tells how many bytes follow; -1 marks a continuation byte (0x80 to 0xBF)
  // standing where a sequence should start.
  const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  // `at` is already past the lead byte and moves no further on a failure, so the bytes after it
  // are read afresh: a cut-off E2 82 gives U+FFFD twice.
  if (more < 0 || at + more > text.size()) return U'\uFFFD';
  // Keeps the lead byte's payload bits. For "ü" (C3 BC) one byte follows: 0xC3 & 0x1F is 3, and (3
  // << 6) | 0x3C is 0xFC.
  char32_t point = lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return U'\uFFFD';
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  at += more;
  return point;
}

// The values one option of the simulated unit was given, in order: one empty value for a
// switch, every value of a repeatable option, the last one of any other.
std::vector<std::string> GivenValues(const ParsedCommandLine& parsed,
                                     const sim::UnitSettingOption& setting) {
  const std::string name = kSimulationPrefix + std::string(setting.name);
  // No value at all for an option that was not given, so ReadStartOptions() leaves that setting at
  // its default.
  if (!parsed.isSet(name)) return {};
  if (setting.valueName == nullptr) return {std::string()};
  if (setting.repeatable) return parsed.values(name);
  return {parsed.value(name)};
}

}  // namespace

std::vector<OptionEntry> HelpAndVersionOptions() {
#ifdef _WIN32
  const char* const helpNames = "?h";
#else
  const char* const helpNames = "h";
#endif
  return {{"help", "", "Displays help on commandline options.", helpNames},
          {"help-all", "", "Displays help including Qt specific options.", ""},
          {"version", "", "Displays version information.", "v"}};
}

OptionEntry SimulateOption(const std::string& help) {
  return {"simulate", "", help, ""};
}

OptionEntry FilesOption() {
  return {"files", "folder", "Folder of the firmware images and web pages.", ""};
}

OptionEntry HistoryDbOption() {
  return {"history-db", "url", kShopAddressOptionHelp, ""};
}

OptionEntry BenchOption() {
  return {"bench", "name",
          "This bench's name in the journal and the shop's history (also UPDATER_BENCH); by "
          "default the computer's name.",
          ""};
}

OptionEntry InterfaceLibraryOption() {
  return {"interface-library", "file",
          "Reach the unit through this 32-bit interface library (the maker's VXI-11.dll) instead "
          "of the program's own; also UPDATER_INTERFACE_LIBRARY. Not with --simulate.",
          ""};
}

std::vector<OptionEntry> SimulatedUnitOptions() {
  std::vector<OptionEntry> options;
  for (const sim::UnitSettingOption& setting : sim::UnitSettingOptions()) {
    // A null valueName marks a switch in the table; it has to become "" here, since a std::string
    // cannot be made from a null pointer.
    options.push_back({kSimulationPrefix + std::string(setting.name),
                       setting.valueName == nullptr ? "" : setting.valueName, setting.help, ""});
  }
  return options;
}

Asked AskedFor(const ParsedCommandLine& parsed) {
  // --help-all shows the same help.
  if (parsed.isSet("help") || parsed.isSet("help-all")) return Asked::Help;
  if (parsed.isSet("version")) return Asked::Version;
  return Asked::Run;
}

bool ReadStartOptions(const ParsedCommandLine& parsed, StartOptions& options,
                      std::string& problem) {
  options.simulate = parsed.isSet("simulate");
  options.filesFolder = parsed.value("files");
  options.historyDb = parsed.value("history-db");
  options.bench = parsed.value("bench");
  options.interfaceLibrary = parsed.value("interface-library");
  // The command line goes before the environment. An empty value, as in "--interface-library=",
  // counts as not given and falls back to the variable too.
  if (options.interfaceLibrary.empty()) {
    const char* setting = std::getenv("UPDATER_INTERFACE_LIBRARY");
    if (setting != nullptr) options.interfaceLibrary = setting;
  }
  for (const sim::UnitSettingOption& setting : sim::UnitSettingOptions()) {
    // Applied in the order given. On the first bad value the function stops, with the options read
    // so far already stored in `options`.
    for (const std::string& value : GivenValues(parsed, setting)) {
      if (!sim::ApplyUnitSetting(kSimulationPrefix, setting.name, UnitBytesOf(value),
                                 options.simulation, problem))
        return false;
    }
  }
  return true;
}

std::string UnitBytesOf(const std::string& utf8) {
  std::string bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t point = NextCodePoint(utf8, at);
    // Code points up to 0xFF are their own byte. "€" (U+20AC) lies above and becomes one '?',
    // though it takes three bytes in UTF-8.
    bytes += point <= 0xFF ? static_cast<char>(point) : '?';
  }
  return bytes;
}
