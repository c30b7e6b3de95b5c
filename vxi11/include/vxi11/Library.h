#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vxi11/Result.h"

namespace vxi11 {

// An address text that is reached at another endpoint, for example "192.168.0.254" served by
// a simulated unit on 127.0.0.1 with its portmapper on port 40111.
struct Route {
  std::string addressText;
  std::string host = "127.0.0.1";  // dotted IPv4
  std::uint16_t portmapperPort = 111;
  std::uint16_t corePort = 0;  // non-zero: connect here directly, no GETPORT for the core
};

struct Config {
  // Where discovery sends its probe. With no targets and no routes: the limited broadcast
  // 255.255.255.255 plus each up IPv4 interface's broadcast address. Otherwise exactly these
  // targets (dotted IPv4) plus each route's endpoint.
  std::vector<std::string> discoveryTargets;
  std::uint16_t discoveryPort = 111;
  int discoveryResendMs = 250;    // the probe goes out twice, with the same xid
  int discoverySilenceMs = 1000;  // the search ends after this long without a new reply
  int discoveryMaxMs = 3000;      // and never lasts longer than this
  std::uint16_t portmapperPort = 111;
  int connectTimeoutMs = 3000;
  int ioTimeoutMs = 5000;        // io_timeout sent to the server with each I/O call
  int callMarginMs = 2000;       // added to the server's time-out for the local guard
  int flashTimeoutMs = 120000;   // per service call of a flash or page transfer
  int shutdownTimeoutMs = 1000;  // per destroy_link while disconnecting
  std::vector<Route> routes;
  std::string fileFolder;  // where flash_file and flash_webservice read; empty: working dir
};

// The interface library over VXI-11: the thirteen operations of the instrument interface
// library, with the same arguments and buffer rules. A std::string& buffer's size() is its
// length; an operation writes only inside it and never resizes it.
//
// One server connection at a time. create_link with an address (dotted IPv4, a route's address
// text, or a host name) opens it; create_link with a VXI-11 device name opens a device link on
// it. A device name is letters followed by digits, optionally with ",digits" parts ("inst0",
// "gpib0,5"); any other text is an address. Link ids are never reused, so an id from a closed
// connection is never taken for a live one.
//
// Not thread-safe: one thread uses an instance at a time.
class Library {
 public:
  explicit Library(Config config = {});
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const Config& config() const;
  // Takes effect for the next operation; an open connection stays open.
  void setConfig(Config config);

  std::int32_t findVXIserver(std::int32_t index, std::string& server);
  std::int32_t create_link(const std::string& device, std::int32_t arg1, std::int32_t arg2,
                           std::int32_t arg3, std::int32_t& linkId);
  std::int32_t interface_name(std::int32_t selector, std::string& name);
  std::int32_t destroy_link(std::int32_t linkId);
  std::int32_t disconnectEth488();
  std::int32_t device_write(std::int32_t linkId, std::int32_t flags, const std::string& data);
  std::int32_t device_read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                           std::int32_t& size, char termChar);
  std::int32_t queryBusStatus(std::int32_t linkId, std::int32_t selector, std::int32_t& status);
  std::int32_t mac_address(std::int32_t mode, std::string& text);
  std::int32_t flash_file(std::int32_t area, const std::string& fileName);
  std::int32_t flash_webservice(std::string& pageList);
  std::int32_t commit_config();
  std::int32_t reboot();

  // Beyond the thirteen operations:
  // device_read into `reply`, which grows with the bytes that arrive instead of being given a
  // fixed length: at most `limit` bytes are kept, the rest of the reply is drained. On failure
  // `reply` holds what had arrived.
  std::int32_t device_read_reply(std::int32_t linkId, std::int32_t flags, std::size_t limit,
                                 char termChar, std::string& reply);
  // The last error code other than 0 that a server sent, exactly as sent (0 when none): the
  // code behind a kServerCodeUndefined result.
  std::int32_t lastServerCode() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vxi11
