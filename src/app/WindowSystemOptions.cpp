#include "app/WindowSystemOptions.h"

#include <QString>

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
QString OptionName(const QString& argument) {
  if (!argument.startsWith(QLatin1Char('-'))) return QString();
  return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

template <typename List>
bool IsOneOf(const List& names, const QString& name) {
  for (const char* entry : names) {
    if (name == QLatin1String(entry)) return true;
  }
  return false;
}

template <typename List>
bool StartsWithOneOf(const List& prefixes, const QString& name) {
  for (const char* entry : prefixes) {
    if (name.startsWith(QLatin1String(entry))) return true;
  }
  return false;
}

}  // namespace

QStringList WithoutWindowSystemOptions(const QStringList& arguments) {
  QStringList kept = arguments.mid(0, 1);  // the program's name
  for (int i = 1; i < arguments.size(); ++i) {
    const QString name = OptionName(arguments.at(i));
    if (IsOneOf(kOptionsWithValue, name)) {
      ++i;  // and its value
    } else if (!IsOneOf(kSwitches, name) && !StartsWithOneOf(kJoinedOptions, name)) {
      kept << arguments.at(i);
    }
  }
  return kept;
}
