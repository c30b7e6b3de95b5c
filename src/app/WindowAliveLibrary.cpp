/*
 * Forwards each interface-library call to lib_ as a lambda run through on(), which hands back the
 * status code. frm1 builds this wrapper around the real library together with its aliveCall_, and
 * passes the wrapper to its context in place of the library. While aliveCall_ reports a call in
 * flight, frm1::route starts no handler and holds a timer tick back until the call has ended.
 */
#include "app/WindowAliveLibrary.h"

std::int32_t WindowAliveLibrary::findVXIserver(std::int32_t index, std::string& server) {
  // The lambda captures by reference, even the by-value index, so it must have finished before
  // on() returns; after that the parameters are gone.
  return on([&] { return lib_.findVXIserver(index, server); });
}

std::int32_t WindowAliveLibrary::create_link(const std::string& device, std::int32_t arg1,
                                             std::int32_t arg2, std::int32_t arg3,
                                             std::int32_t& linkId) {
  return on([&] { return lib_.create_link(device, arg1, arg2, arg3, linkId); });
}

std::int32_t WindowAliveLibrary::interface_name(std::int32_t selector, std::string& name) {
  return on([&] { return lib_.interface_name(selector, name); });
}

std::int32_t WindowAliveLibrary::destroy_link(std::int32_t linkId) {
  return on([&] { return lib_.destroy_link(linkId); });
}

std::int32_t WindowAliveLibrary::disconnectEth488() {
  return on([&] { return lib_.disconnectEth488(); });
}

std::int32_t WindowAliveLibrary::device_write(std::int32_t linkId, std::int32_t flags,
                                              const std::string& data) {
  // data is not copied here, so the caller's string must stay unchanged until the call ends.
  return on([&] { return lib_.device_write(linkId, flags, data); });
}

std::int32_t WindowAliveLibrary::device_read(std::int32_t linkId, std::int32_t flags,
                                             std::string& buffer, std::int32_t& size,
                                             char termChar) {
  // buffer and size are the caller's own objects, not to be touched while the read is in flight.
  return on([&] { return lib_.device_read(linkId, flags, buffer, size, termChar); });
}

std::int32_t WindowAliveLibrary::queryBusStatus(std::int32_t linkId, std::int32_t selector,
                                                std::int32_t& status) {
  return on([&] { return lib_.queryBusStatus(linkId, selector, status); });
}

std::int32_t WindowAliveLibrary::mac_address(std::int32_t mode, std::string& text) {
  return on([&] { return lib_.mac_address(mode, text); });
}

std::int32_t WindowAliveLibrary::flash_file(std::int32_t area, const std::string& fileName) {
  return on([&] { return lib_.flash_file(area, fileName); });
}

std::int32_t WindowAliveLibrary::flash_webservice(std::string& pageList) {
  return on([&] { return lib_.flash_webservice(pageList); });
}

std::int32_t WindowAliveLibrary::commit_config() {
  return on([&] { return lib_.commit_config(); });
}

std::int32_t WindowAliveLibrary::reboot() {
  return on([&] { return lib_.reboot(); });
}
