#pragma once

#include <cstdint>
#include <string>

// The thirteen operations of the instrument interface library, in the argument order of its
// exports.
//
// Texts cross as bytes, one byte a character, unchanged both ways. A buffer the library may fill is
// a std::string whose size() is the buffer's length N: an implementation writes into those N
// characters only, never resizes the string and never writes past it (the NUL that
// std::string keeps at [N] is the terminator). Every result is a 32-bit status; callers keep
// its low 16 bits, signed, as Er (StatusCode.h). 0 means success.
class InterfaceLibrary {
 public:
  virtual ~InterfaceLibrary() = default;

  // Index 0 searches and returns the number of servers found (0 none, -1 failure) with the
  // first address, NUL-closed, in `server`; index n hands out the stored address n.
  virtual std::int32_t findVXIserver(std::int32_t index, std::string& server) = 0;
  // A server address opens the interface link; a device name such as "inst0" then opens the
  // device link on that server. The new id goes to `linkId`.
  virtual std::int32_t create_link(const std::string& device, std::int32_t arg1, std::int32_t arg2,
                                   std::int32_t arg3, std::int32_t& linkId) = 0;
  virtual std::int32_t interface_name(std::int32_t selector, std::string& name) = 0;
  virtual std::int32_t destroy_link(std::int32_t linkId) = 0;
  // Ends the connection to the server and every link on it.
  virtual std::int32_t disconnectEth488() = 0;
  virtual std::int32_t device_write(std::int32_t linkId, std::int32_t flags,
                                    const std::string& data) = 0;
  // The reply lands at the start of `buffer`; the characters after it are left as they were.
  virtual std::int32_t device_read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                                   std::int32_t& size, char termChar) = 0;
  virtual std::int32_t queryBusStatus(std::int32_t linkId, std::int32_t selector,
                                      std::int32_t& status) = 0;
  // Mode 0 reads the unit's MAC address text into `text`; mode 1 writes `text` to the unit.
  virtual std::int32_t mac_address(std::int32_t mode, std::string& text) = 0;
  virtual std::int32_t flash_file(std::int32_t area, const std::string& fileName) = 0;
  // `pageList`: page file names joined by ':' and closed by a NUL character.
  virtual std::int32_t flash_webservice(std::string& pageList) = 0;
  virtual std::int32_t commit_config() = 0;
  virtual std::int32_t reboot() = 0;

  // Not one of the library's exports: device_read that waits at most `timeoutMs` for the
  // reply, for a query whose answer is only wanted (a unit may not know it). A binding that
  // cannot shorten its wait reads as device_read does.
  virtual std::int32_t device_read_within(std::int32_t linkId, std::int32_t flags,
                                          std::string& buffer, std::int32_t& size, char termChar,
                                          std::int32_t timeoutMs) {
    (void)timeoutMs;
    return device_read(linkId, flags, buffer, size, termChar);
  }
};
