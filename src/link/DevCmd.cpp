#include "link/DevCmd.h"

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

std::string FailureLine(const char* message, std::int16_t status, const std::string& command) {
  return message + NumberText(status) + " CmdStr$= " + command;
}
}  // namespace

std::int16_t SendCommand(UpdateSession& u, const std::string& command) {
  UnitState& state = u.state;
  const std::int32_t link = state.deviceLinkId;
  u.display.hideError();

  state.lastStatus = LowWord(u.lib.device_write(link, kWriteEndFlag, command + kLineFeed));
  if (state.lastStatus != 0) {
    u.display.showError(FailureLine("device Write Error", state.lastStatus, command));
    return state.lastStatus;
  }
  u.display.hideError();
  u.traffic.sinceTick = true;

  if (!IsQuery(command)) return state.lastStatus;

  // Each read starts from a fresh blank buffer, so the library always gets all of it.
  std::string buffer = BlankBuffer(kReplyBufferLength);
  std::int32_t size = static_cast<std::int32_t>(buffer.size());
  state.lastStatus = LowWord(u.lib.device_read(link, kReadTermCharFlag, buffer, size, kLineFeed));
  // A failed read leaves the buffer as the library left it.
  state.lastReply = buffer;
  if (state.lastStatus != 0) {
    u.display.showError(FailureLine("Device Read Error", state.lastStatus, command));
    return state.lastStatus;
  }
  u.traffic.sinceTick = true;
  state.lastReply = ReplyLine(buffer);
  return state.lastStatus;
}
