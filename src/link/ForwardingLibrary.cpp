#include "link/ForwardingLibrary.h"

std::int32_t ForwardingLibrary::around(Operation /*operation*/,
                                       const std::function<std::int32_t()>& call) {
  return call();
}

std::int32_t ForwardingLibrary::findVXIserver(std::int32_t index, std::string& server) {
  return around(Operation::findVXIserver, [&] { return next_.findVXIserver(index, server); });
}

std::int32_t ForwardingLibrary::create_link(const std::string& device, std::int32_t arg1,
                                            std::int32_t arg2, std::int32_t arg3,
                                            std::int32_t& linkId) {
  return around(Operation::create_link,
                [&] { return next_.create_link(device, arg1, arg2, arg3, linkId); });
}

std::int32_t ForwardingLibrary::interface_name(std::int32_t selector, std::string& name) {
  return around(Operation::interface_name, [&] { return next_.interface_name(selector, name); });
}

std::int32_t ForwardingLibrary::destroy_link(std::int32_t linkId) {
  return around(Operation::destroy_link, [&] { return next_.destroy_link(linkId); });
}

std::int32_t ForwardingLibrary::disconnectEth488() {
  return around(Operation::disconnectEth488, [&] { return next_.disconnectEth488(); });
}

std::int32_t ForwardingLibrary::device_write(std::int32_t linkId, std::int32_t flags,
                                             const std::string& data) {
  return around(Operation::device_write, [&] { return next_.device_write(linkId, flags, data); });
}

std::int32_t ForwardingLibrary::device_read(std::int32_t linkId, std::int32_t flags,
                                            std::string& buffer, std::int32_t& size,
                                            char termChar) {
  return around(Operation::device_read,
                [&] { return next_.device_read(linkId, flags, buffer, size, termChar); });
}

std::int32_t ForwardingLibrary::queryBusStatus(std::int32_t linkId, std::int32_t selector,
                                               std::int32_t& status) {
  return around(Operation::queryBusStatus,
                [&] { return next_.queryBusStatus(linkId, selector, status); });
}

std::int32_t ForwardingLibrary::mac_address(std::int32_t mode, std::string& text) {
  return around(Operation::mac_address, [&] { return next_.mac_address(mode, text); });
}

std::int32_t ForwardingLibrary::flash_file(std::int32_t area, const std::string& fileName) {
  return around(Operation::flash_file, [&] { return next_.flash_file(area, fileName); });
}

std::int32_t ForwardingLibrary::flash_webservice(std::string& pageList) {
  return around(Operation::flash_webservice, [&] { return next_.flash_webservice(pageList); });
}

std::int32_t ForwardingLibrary::commit_config() {
  return around(Operation::commit_config, [&] { return next_.commit_config(); });
}

std::int32_t ForwardingLibrary::reboot() {
  return around(Operation::reboot, [&] { return next_.reboot(); });
}

std::int32_t ForwardingLibrary::device_read_within(std::int32_t linkId, std::int32_t flags,
                                                   std::string& buffer, std::int32_t& size,
                                                   char termChar, std::int32_t timeoutMs) {
  return around(Operation::device_read, [&] {
    return next_.device_read_within(linkId, flags, buffer, size, termChar, timeoutMs);
  });
}
