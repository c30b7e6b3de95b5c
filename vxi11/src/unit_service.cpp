#include "unit_service.h"

#include <cctype>
#include <optional>

#include "buffer_text.h"
#include "vxi11/mac_text.h"

namespace vxi11 {

namespace {
// What a VXI-11 server calls its one device, the answer of a unit without a service program.
constexpr char kStandardDeviceName[] = "inst0";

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
  if (conn_.offersNoServiceProgram()) return kNoServiceProgram;
  // The service connection holds no link, so the unit may have closed it while it was idle.
  conn_.serviceChannel.droppedWhileIdle();
  if (conn_.serviceChannel.isOpen()) return kSuccess;
  const Config& config = conn_.config();
  std::uint16_t port = 0;
  std::int32_t result = GetPortTcp(conn_.portmapper(), service::kProgram, service::kVersion,
                                   config.connectTimeoutMs, conn_.callTimeoutMs(), port);
  // A standard VXI-11 instrument has only the core channel.
  if (result == kServiceNotRegistered) {
    conn_.noServiceProgram();
    return kNoServiceProgram;
  }
  if (result != kSuccess) return result;
  return conn_.serviceChannel.open(net::MakeAddress(conn_.portmapper().sin_addr, port),
                                   config.connectTimeoutMs);
}

std::int32_t UnitService::simpleCall(std::uint32_t proc, const Bytes& args, int timeoutMs) {
  ServiceResult resp;
  std::int32_t result = call(proc, args, timeoutMs, resp);
  return result != kSuccess ? result : conn_.serverCode(resp.error);
}

std::int32_t UnitService::readText(std::uint32_t proc, std::string& out) {
  ServiceTextResult resp;
  std::int32_t result = call(proc, {}, conn_.callTimeoutMs(), resp);
  if (result != kSuccess) return result;
  if (resp.error != 0) return conn_.serverCode(resp.error);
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
  const std::int32_t result = textInto(service::kProcGetInterfaceName, buffer);
  if (result != kNoServiceProgram) return result;
  // Without a service program the core channel is all there is, and its device has the
  // standard name: linking and identification run on any VXI-11 instrument.
  const std::string name = kStandardDeviceName;
  if (name.size() > buffer.size()) return kBufferTooSmall;
  PutText(buffer, name);
  return kSuccess;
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
