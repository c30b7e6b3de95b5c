/*
 * Copies an argument list without the options that Qt takes for itself. Each argument is stripped
 * of its dashes and compared with three tables: names followed by a value, plain switches, and
 * joined forms. Whatever matches none of them is kept in its order.
 */
#include "app/WindowSystemOptions.h"

namespace {

// Qt takes each with one dash or two.
const char* const kOptionsWithValue[] = {"platform",        "platformpluginpath",
                                         "platformtheme",   "plugin",
                                         "qwindowgeometry", "geometry",
                                         "qwindowicon",     "icon",
                                         "qwindowtitle",    "title",
                                         "session",         "display",
                                         "style",           "stylesheet"};
const char* const kSwitches[] = {"reverse", "widgetcount", "testability"};
// Given as "-name=value" only.
const char* const kJoinedOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};

// The option's name without its one or two dashes; empty for anything that is no option.
std::string OptionName(const std::string& argument) {
  if (argument.empty() || argument[0] != '-') return std::string();
  // Both "-style" and "--style" give "style"; a lone "-" gives an empty name, which matches
  // nothing.
  return argument.substr(argument.rfind("--", 0) == 0 ? 2 : 1);
}

template <typename List>
bool IsOneOf(const List& names, const std::string& name) {
  for (const char* entry : names) {
    if (name == entry) return true;
  }
  return false;
}

template <typename List>
bool StartsWithOneOf(const List& prefixes, const std::string& name) {
  for (const char* entry : prefixes) {
    // A search backwards from position 0 can match only at the start: "style=fusion" matches
    // "style=", a bare "style" does not.
    if (name.rfind(entry, 0) == 0) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> WithoutWindowSystemOptions(const std::vector<std::string>& arguments) {
  // The program's name is kept unexamined; an empty list gives an empty result.
  std::vector<std::string> kept(arguments.begin(), arguments.begin() + (arguments.empty() ? 0 : 1));
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string name = OptionName(arguments[i]);
    if (IsOneOf(kOptionsWithValue, name)) {
      // The value goes whatever it looks like, so "-title --help" loses both. As the last
      // argument, the option simply ends the loop.
      ++i;  // and its value
    } else if (!IsOneOf(kSwitches, name) && !StartsWithOneOf(kJoinedOptions, name)) {
      kept.push_back(arguments[i]);
    }
  }
  return kept;
}
