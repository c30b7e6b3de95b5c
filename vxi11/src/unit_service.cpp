#include "unit_service.h"

#include <cctype>
#include <optional>

#include "buffer_text.h"
#include "vxi11/mac_text.h"

namespace vxi11 {

namespace {
// A MAC text up to the first NUL, trailing spaces ignored; upper-cased.
std::optional<std::string> NormalizeMac(const std::string& text) {
  std::string mac = text.substr(0, text.find('\0'));
  while (!mac.empty() && mac.back() == ' ') mac.pop_back();
  if (!IsMacText(mac)) return std::nullopt;
  for (char& c : mac) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return mac;
}
}  // namespace

std::int32_t UnitService::open() {
  if (!conn_.alive()) return kNotConnected;
  // The service connection holds no link, so the unit may have closed it while it was idle.
  conn_.serviceChannel.droppedWhileIdle();
  if (conn_.serviceChannel.isOpen()) return kSuccess;
  const Config& config = conn_.config();
  std::uint16_t port = 0;
  std::int32_t result = GetPortTcp(conn_.portmapper(), service::kProgram, service::kVersion,
                                   config.connectTimeoutMs, conn_.callTimeoutMs(), port);
  if (result != kSuccess) return result;
  return conn_.serviceChannel.open(net::MakeAddress(conn_.portmapper().sin_addr, port),
                                   config.connectTimeoutMs);
}

std::int32_t UnitService::simpleCall(std::uint32_t proc, const Bytes& args, int timeoutMs) {
  ServiceResult resp;
  std::int32_t result = call(proc, args, timeoutMs, resp);
  return result != kSuccess ? result : resp.error;
}

std::int32_t UnitService::readText(std::uint32_t proc, std::string& out) {
  ServiceTextResult resp;
  std::int32_t result = call(proc, {}, conn_.callTimeoutMs(), resp);
  if (result != kSuccess) return result;
  if (resp.error != 0) return resp.error;
  out = resp.text;
  return kSuccess;
}

std::int32_t UnitService::textInto(std::uint32_t proc, std::string& buffer) {
  std::string answer;
  std::int32_t result = readText(proc, answer);
  if (result != kSuccess) return result;
  if (answer.size() > buffer.size()) return kBufferTooSmall;
  PutText(buffer, answer);
  return kSuccess;
}

std::int32_t UnitService::interfaceName(std::int32_t selector, std::string& buffer) {
  if (selector != 0) return kInvalidArgument;
  return textInto(service::kProcGetInterfaceName, buffer);
}

std::int32_t UnitService::mac(std::int32_t mode, std::string& text) {
  if (mode == 0) return textInto(service::kProcGetMac, text);
  if (mode != 1) return kInvalidArgument;
  std::optional<std::string> mac = NormalizeMac(text);
  if (!mac) return kInvalidArgument;
  return simpleCall(service::kProcSetMac, EncodeToBytes(SetMacParms{*mac}), conn_.callTimeoutMs());
}

std::int32_t UnitService::commit() {
  return simpleCall(service::kProcCommit, {}, conn_.callTimeoutMs());
}

std::int32_t UnitService::reboot() {
  std::int32_t result = simpleCall(service::kProcReboot, {}, conn_.callTimeoutMs());
  // The unit drops every connection and link as it restarts.
  if (result == kSuccess) conn_.close();
  return result;
}

}  // namespace vxi11
