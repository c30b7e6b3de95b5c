/*
 * Binds the interface library's operations to a vxi11::Library that this object holds by value.
 * Each call goes straight through with its arguments and the caller's buffers, and the library's
 * 32-bit status comes back as it is. Only the read with a limit does more: it changes the
 * library's configuration around one ordinary read.
 */
#pragma once

#include "link/InterfaceLibrary.h"

#include "vxi11/Library.h"

#include <algorithm>

// The interface library the program uses: our VXI-11 library on the network.
class NetworkLibrary : public InterfaceLibrary {
 public:
  explicit NetworkLibrary(vxi11::Config config = {}) : library_(std::move(config)) {}

  // The reference points into this object and must not outlive it. A configuration set through it
  // stays, and later limited reads start from it.
  vxi11::Library& vxi11() { return library_; }

  std::int32_t findVXIserver(std::int32_t index, std::string& server) override {
    return library_.findVXIserver(index, server);
  }
  std::int32_t create_link(const std::string& device, std::int32_t arg1, std::int32_t arg2,
                           std::int32_t arg3, std::int32_t& linkId) override {
    return library_.create_link(device, arg1, arg2, arg3, linkId);
  }
  std::int32_t interface_name(std::int32_t selector, std::string& name) override {
    return library_.interface_name(selector, name);
  }
  std::int32_t destroy_link(std::int32_t linkId) override { return library_.destroy_link(linkId); }
  std::int32_t disconnectEth488() override { return library_.disconnectEth488(); }
  std::int32_t device_write(std::int32_t linkId, std::int32_t flags,
                            const std::string& data) override {
    return library_.device_write(linkId, flags, data);
  }
  std::int32_t device_read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                           std::int32_t& size, char termChar) override {
    return library_.device_read(linkId, flags, buffer, size, termChar);
  }
  std::int32_t queryBusStatus(std::int32_t linkId, std::int32_t selector,
                              std::int32_t& status) override {
    return library_.queryBusStatus(linkId, selector, status);
  }
  std::int32_t mac_address(std::int32_t mode, std::string& text) override {
    return library_.mac_address(mode, text);
  }
  std::int32_t flash_file(std::int32_t area, const std::string& fileName) override {
    return library_.flash_file(area, fileName);
  }
  std::int32_t flash_webservice(std::string& pageList) override {
    return library_.flash_webservice(pageList);
  }
  std::int32_t commit_config() override { return library_.commit_config(); }
  std::int32_t reboot() override { return library_.reboot(); }
  // The unit is given the shorter time-out for this read only; the library's own comes back.
  std::int32_t device_read_within(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                                  std::int32_t& size, char termChar,
                                  std::int32_t timeoutMs) override {
    // A copy, so that the values survive the first setConfig and can be put back.
    const vxi11::Config own = library_.config();
    vxi11::Config shorter = own;
    // The limit can only shorten the wait: with an ioTimeoutMs of 10000, a timeoutMs of 500 gives
    // 500, while 20000 leaves 10000.
    shorter.ioTimeoutMs = std::min(own.ioTimeoutMs, static_cast<int>(timeoutMs));
    library_.setConfig(shorter);
    const std::int32_t result = library_.device_read(linkId, flags, buffer, size, termChar);
    // Put back whatever status the read gave; otherwise every later operation would run with the
    // short time-out.
    library_.setConfig(own);
    return result;
  }

 private:
  vxi11::Library library_;
};
