#pragma once

#include "link/InterfaceLibrary.h"

#include <cstdint>
#include <functional>
#include <string>

// An interface library that passes each of the thirteen operations on to another one, with its
// arguments and buffers unchanged, through one hook. A wrapper that adds one thing around every
// call (runs it on another thread, counts it, delays it, refuses it) overrides around() and
// nothing else, so that no wrapper restates the thirteen signatures.
class ForwardingLibrary : public InterfaceLibrary {
 public:
  // The operation a call is for, named as InterfaceLibrary names it.
  enum class Operation {
    findVXIserver,
    create_link,
    interface_name,
    destroy_link,
    disconnectEth488,
    device_write,
    device_read,
    queryBusStatus,
    mac_address,
    flash_file,
    flash_webservice,
    commit_config,
    reboot,
  };

  explicit ForwardingLibrary(InterfaceLibrary& next) : next_(next) {}

  std::int32_t findVXIserver(std::int32_t index, std::string& server) final;
  std::int32_t create_link(const std::string& device, std::int32_t arg1, std::int32_t arg2,
                           std::int32_t arg3, std::int32_t& linkId) final;
  std::int32_t interface_name(std::int32_t selector, std::string& name) final;
  std::int32_t destroy_link(std::int32_t linkId) final;
  std::int32_t disconnectEth488() final;
  std::int32_t device_write(std::int32_t linkId, std::int32_t flags, const std::string& data) final;
  std::int32_t device_read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                           std::int32_t& size, char termChar) final;
  std::int32_t queryBusStatus(std::int32_t linkId, std::int32_t selector,
                              std::int32_t& status) final;
  std::int32_t mac_address(std::int32_t mode, std::string& text) final;
  std::int32_t flash_file(std::int32_t area, const std::string& fileName) final;
  std::int32_t flash_webservice(std::string& pageList) final;
  std::int32_t commit_config() final;
  std::int32_t reboot() final;
  // Passed on as device_read is, through the same hook.
  std::int32_t device_read_within(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                                  std::int32_t& size, char termChar, std::int32_t timeoutMs) final;

 protected:
  // One call of `operation`: `call` passes it on to the library behind and returns that
  // library's result; what around() returns is what the caller gets. The default only passes
  // the call on. An override that never runs `call` refuses the call: the library behind does
  // not see it and the caller's buffers stay as they were.
  virtual std::int32_t around(Operation operation, const std::function<std::int32_t()>& call);

 private:
  InterfaceLibrary& next_;
};
