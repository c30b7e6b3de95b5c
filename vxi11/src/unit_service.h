#pragma once

#include <cstdint>
#include <string>

#include "server_connection.h"
#include "vxi11/messages.h"
#include "vxi11/protocol.h"

namespace vxi11 {

// The unit's service program on the connected server: interface name, MAC address, commit
// and reboot, and the calls that image and page transfers are made of.
class UnitService {
 public:
  explicit UnitService(ServerConnection& connection) : conn_(connection) {}

  std::int32_t interfaceName(std::int32_t selector, std::string& buffer);
  // Mode 0 reads the MAC address into `text`, mode 1 writes the one in `text`.
  std::int32_t mac(std::int32_t mode, std::string& text);
  std::int32_t commit();
  std::int32_t reboot();

  // Opens the service channel when it is not open (found through the server's portmapper).
  std::int32_t open();
  // A call whose results are only an error code.
  std::int32_t simpleCall(std::uint32_t proc, const Bytes& args, int timeoutMs);

 private:
  template <typename Results>
  std::int32_t call(std::uint32_t proc, const Bytes& args, int timeoutMs, Results& out) {
    std::int32_t result = open();
    if (result != kSuccess) return result;
    return conn_.serviceChannel.callAndDecode(service::kProgram, service::kVersion, proc, args,
                                              timeoutMs, out);
  }
  std::int32_t readText(std::uint32_t proc, std::string& out);
  // A text answer into `buffer`; one that does not fit fails rather than being cut.
  std::int32_t textInto(std::uint32_t proc, std::string& buffer);

  ServerConnection& conn_;
};

}  // namespace vxi11
