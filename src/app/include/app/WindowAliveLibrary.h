#pragma once

#include "app/WindowAliveCall.h"
#include "link/InterfaceLibrary.h"

// The interface library with each call run through a WindowAliveCall: the call blocks its
// caller as before, while the window stays alive. Arguments and results pass unchanged.
class WindowAliveLibrary : public InterfaceLibrary {
 public:
  // The result of a call asked for while another is still in flight (from an event handled
  // during the first one's wait): refused without reaching the library, which serves one call
  // at a time. The window holds back what could ask for one, so an operator never sees it.
  // Apart from the library's own codes (vxi11/Result.h), and within 16 bits.
  static constexpr std::int32_t kCallRefused = -100;

  WindowAliveLibrary(InterfaceLibrary& library, WindowAliveCall& call)
      : lib_(library), call_(call) {}

  std::int32_t findVXIserver(std::int32_t index, std::string& server) override;
  std::int32_t create_link(const std::string& device, std::int32_t arg1, std::int32_t arg2,
                           std::int32_t arg3, std::int32_t& linkId) override;
  std::int32_t interface_name(std::int32_t selector, std::string& name) override;
  std::int32_t destroy_link(std::int32_t linkId) override;
  std::int32_t disconnectEth488() override;
  std::int32_t device_write(std::int32_t linkId, std::int32_t flags,
                            const std::string& data) override;
  std::int32_t device_read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                           std::int32_t& size, char termChar) override;
  std::int32_t queryBusStatus(std::int32_t linkId, std::int32_t selector,
                              std::int32_t& status) override;
  std::int32_t mac_address(std::int32_t mode, std::string& text) override;
  std::int32_t flash_file(std::int32_t area, const std::string& fileName) override;
  std::int32_t flash_webservice(std::string& pageList) override;
  std::int32_t commit_config() override;
  std::int32_t reboot() override;

 private:
  template <typename Call>
  std::int32_t on(Call&& call) {
    std::int32_t result = kCallRefused;
    if (!call_.run([&] { result = call(); })) return kCallRefused;
    return result;
  }

  InterfaceLibrary& lib_;
  WindowAliveCall& call_;
};
