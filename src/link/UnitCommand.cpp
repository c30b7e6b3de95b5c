#include "link/UnitCommand.h"

#include "core/NumberText.h"
#include "core/SystemConstants.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryBuffers.h"
#include "link/StatusCode.h"

namespace {
// Device_Flags of the core channel: END on the write, termination character set on the read.
constexpr std::int32_t kWriteEndFlag = 8;
constexpr std::int32_t kReadTermCharFlag = 128;
constexpr char kLineFeed = '\n';

// Trailing spaces only: a carriage return or leading spaces belong to the reply.
std::string WithoutTrailingSpaces(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

std::string ReplyLine(const std::string& buffer) {
  const std::string trimmed = WithoutTrailingSpaces(buffer);
  return trimmed.substr(0, trimmed.find(kLineFeed));
}

// A query is known by its header, the text before the first space: a "?" in an argument (a
// user identification such as "Who? bench") does not make the command a query.
bool IsQuery(const std::string& command) {
  return command.substr(0, command.find(' ')).find('?') != std::string::npos;
}

// A failure is shown as it happens and returned with its line, which names the command.
Reply Failed(UpdateSession& u, Reply reply, const char* message, const std::string& command) {
  reply.errorLine = message + NumberText(reply.status) + " CmdStr$= " + command;
  u.display.showError(reply.errorLine);
  return reply;
}
}  // namespace

Reply SendCommand(UpdateSession& u, const std::string& command) {
  const std::int32_t link = u.state.deviceLinkId;
  u.display.hideError();

  Reply reply;
  reply.status = LowWord(u.lib.device_write(link, kWriteEndFlag, command + kLineFeed));
  if (!reply.ok()) return Failed(u, reply, "device Write Error", command);
  u.display.hideError();
  u.traffic.sinceTick = true;

  if (!IsQuery(command)) return reply;

  // Each read starts from a fresh blank buffer, so the library always gets all of it.
  std::string buffer = BlankBuffer(kReplyBufferLength);
  std::int32_t size = static_cast<std::int32_t>(buffer.size());
  reply.status = LowWord(u.lib.device_read(link, kReadTermCharFlag, buffer, size, kLineFeed));
  if (!reply.ok()) {
    // A failed read leaves the buffer as the library left it.
    reply.text = buffer;
    return Failed(u, reply, "Device Read Error", command);
  }
  u.traffic.sinceTick = true;
  reply.text = ReplyLine(buffer);
  return reply;
}
