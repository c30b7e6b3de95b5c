#pragma once

#include "sim/UnitSettings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

struct CliOptions {
  enum class Command { Find, Identify, Update };
  Command command = Command::Find;
  std::string address;           // identify and update: the unit's address, as bytes
  bool yes = false;              // the update's confirmation is given
  std::optional<bool> webPages;  // the answer to the web page question, when given
  bool allowOlder = false;       // a unit with newer firmware may get this older one
  bool allowReinstall = false;   // a unit with this firmware may get it again
  QString jsonFile;              // report of the run; empty: none
  QString historyFile;           // one line appended per update; empty: none
  QString filesFolder;           // images and web pages; empty: the working directory
  std::string recordId;          // update: the unfinished update to finish; empty: none named
  bool simulate = false;
  sim::UnitSettings simulation;
  QString historyDb;  // the shop's database, as given; empty: UPDATER_HISTORY_DB or none
};

enum class CliParse { Run, Help, WrongUse };

// Reads the command line (the program's name first). On WrongUse `error` says why; on Help
// `helpText` holds the text to print (the help, or the version for --version).
CliParse ParseCliOptions(const QStringList& arguments, CliOptions& options, QString& error,
                         QString& helpText);
