#pragma once

#include "core/UpdateSession.h"

#include <cstdint>
#include <string>

// What one command line sent to the unit gave back.
struct Reply {
  std::int16_t status = 0;  // low 16 bits, signed, of the library's result; 0: success
  // A query's reply line (trailing spaces off, cut at the first line feed); after a failed read
  // the buffer as the library left it; empty for a command that is not a query.
  std::string text;
  std::string errorLine;  // the failure's line, as the error box shows it; empty on success
  bool ok() const { return status == 0; }
};

// Sends one command line on the state's device link; for a query (a '?' in the header, the
// text before the first space) reads its reply line. A failure's line is shown in the error box
// and returned with its status.
Reply SendCommand(UpdateSession& u, const std::string& command);
