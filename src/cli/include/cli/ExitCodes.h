#pragma once

// What update6210-cli tells the calling script, documented in --help and its manual page.
enum ExitCode : int {
  kExitDone = 0,         // updated and verified; identify: an update is needed; find: servers
  kExitFailed = 1,       // the update or identification failed; the unit may need attention
  kExitWrongUse = 2,     // wrong command line, no way to confirm, not the factory address
  kExitNothingToDo = 3,  // firmware current or newer, no --allow-reinstall/--allow-older given
  kExitNoUnit = 4,       // no server found, or no link to the unit
};
