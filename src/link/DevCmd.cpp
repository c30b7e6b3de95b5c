#include "link/DevCmd.h"

#include "core/Reporting.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryText.h"
#include "link/StatusCode.h"

namespace {
// Device_Flags of the core channel: END on the write, termination character set on the read.
constexpr std::int32_t kWriteEndFlag = 8;
constexpr std::int32_t kReadTermCharFlag = 128;
constexpr char kLineFeed = '\n';

// Trailing spaces only: a carriage return or leading spaces belong to the reply.
QString WithoutTrailingSpaces(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) --end;
  return text.left(end);
}

QString ReplyLine(const QString& buffer) {
  const QString trimmed = WithoutTrailingSpaces(buffer);
  const qsizetype lineFeed = trimmed.indexOf(QLatin1Char(kLineFeed));
  return lineFeed < 0 ? trimmed : trimmed.left(lineFeed);
}

// A query is known by its header, the text before the first space: a "?" in an argument (a
// user identification such as "Who? bench") does not make the command a query.
bool IsQuery(const QString& command) {
  return command.section(QLatin1Char(' '), 0, 0).contains(QLatin1Char('?'));
}

QString FailureLine(const char* message, std::int16_t er, const QString& command) {
  return QLatin1String(message) + NumberText(er) + QStringLiteral(" CmdStr$= ") + command;
}
}  // namespace

void DevCmd(ProcedureContext& u, std::int32_t link, const QString& command) {
  UpdateRecord& rec = u.rec;
  HideError(u.ui);

  rec.Er = LowWord(
      u.lib.device_write(link, kWriteEndFlag, ToLibraryText(command + QLatin1Char(kLineFeed))));
  if (rec.Er != 0) {
    ShowError(u.ui, FailureLine("device Write Error", rec.Er, command));
    return;
  }
  HideError(u.ui);
  rec.MsgSentFlg = 1;

  if (!IsQuery(command)) return;

  // Each read starts from a fresh blank buffer, so the library always gets all of it.
  rec.Instring = rec.Bufstring;
  std::string buffer = ToLibraryText(rec.Instring);
  std::int32_t size = static_cast<std::int32_t>(buffer.size());
  const std::int32_t result = u.lib.device_read(link, kReadTermCharFlag, buffer, size, kLineFeed);
  rec.Instring = FromLibraryBuffer(buffer);
  rec.Er = LowWord(result);
  if (rec.Er != 0) {
    ShowError(u.ui, FailureLine("Device Read Error", rec.Er, command));
    return;
  }
  rec.MsgSentFlg = 1;
  rec.Instring = ReplyLine(rec.Instring);
}

void SendCommand(ProcedureContext& u, const QString& command) {
  u.rec.Cmdstring = command;
  DevCmd(u, u.rec.budlink, u.rec.Cmdstring);
}
