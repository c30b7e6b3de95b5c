/*
 * Forwards each public call to the internal part that does the work and returns that part's result
 * unchanged. The one decision made here is in create_link, where the shape of the name selects
 * between a device link on the open connection and a new connection to a server. The parts are
 * built on one configuration and one server connection, so a call that closes the connection ends
 * it for links, reads and writes alike.
 */
#include "vxi11/Library.h"

#include <cctype>
#include <utility>

#include "core_io.h"
#include "core_links.h"
#include "flash_transfer.h"
#include "server_connection.h"
#include "server_list.h"
#include "unit_service.h"

namespace vxi11 {

namespace {

bool IsDeviceName(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
  if (i == 0) return false;
  for (;;) {
    const std::size_t digitsStart = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    // An empty group fails, so "gpib" and "gpib0," are not device names.
    if (i == digitsStart) return false;
    if (i == text.size()) return true;
    if (text[i] != ',') return false;
    ++i;
  }
}

}  // namespace

// The parts, each for one concern, sharing the configuration and the server connection.
class Library::Impl {
 public:
  explicit Impl(Config config) : config(std::move(config)) {}
  // Runs before any member is destroyed, so the connection is closed while the parts are still
  // whole.
  ~Impl() { connection.close(); }

  // Members are built in this order and destroyed in reverse: each may use only those above it.
  Config config;
  ServerConnection connection{config};
  ServerList servers{config};
  CoreLinks links{connection};
  CoreIo io{connection, links};
  UnitService service{connection};
  FlashTransfer transfers{connection, service};
};

Library::Library(Config config) : impl_(std::make_unique<Impl>(std::move(config))) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Library::~Library() = default;

const Config& Library::config() const {
  return impl_->config;
}
void Library::setConfig(Config config) {
  // Assigns into the existing object, so references taken to it at construction stay valid.
  impl_->config = std::move(config);
}

std::int32_t Library::findVXIserver(std::int32_t index, std::string& server) {
  return impl_->servers.find(index, server);
}

std::int32_t Library::create_link(const std::string& device, std::int32_t, std::int32_t,
                                  std::int32_t, std::int32_t& linkId) {
  // Refused before connect(), which would first end the current connection.
  if (device.empty()) return kInvalidArgument;
  if (IsDeviceName(device)) return impl_->links.createDeviceLink(device, linkId);
  return impl_->links.connect(device, linkId);
}

std::int32_t Library::interface_name(std::int32_t selector, std::string& name) {
  return impl_->service.interfaceName(selector, name);
}

std::int32_t Library::destroy_link(std::int32_t linkId) {
  return impl_->links.destroy(linkId);
}

std::int32_t Library::disconnectEth488() {
  return impl_->links.disconnect();
}

std::int32_t Library::device_write(std::int32_t linkId, std::int32_t flags,
                                   const std::string& data) {
  return impl_->io.write(linkId, flags, data);
}

std::int32_t Library::device_read(std::int32_t linkId, std::int32_t flags, std::string& buffer,
                                  std::int32_t& size, char termChar) {
  // The size of buffer is the limit and is not changed; size receives the number of bytes stored.
  return impl_->io.read(linkId, flags, buffer, size, termChar);
}

std::int32_t Library::queryBusStatus(std::int32_t linkId, std::int32_t selector,
                                     std::int32_t& status) {
  return impl_->io.busStatus(linkId, selector, status);
}

std::int32_t Library::mac_address(std::int32_t mode, std::string& text) {
  return impl_->service.mac(mode, text);
}

std::int32_t Library::flash_file(std::int32_t area, const std::string& fileName) {
  return impl_->transfers.flashFile(area, fileName);
}

std::int32_t Library::flash_webservice(std::string& pageList) {
  return impl_->transfers.flashPages(pageList);
}

std::int32_t Library::commit_config() {
  return impl_->service.commit();
}

std::int32_t Library::reboot() {
  return impl_->service.reboot();
}

std::int32_t Library::device_read_reply(std::int32_t linkId, std::int32_t flags, std::size_t limit,
                                        char termChar, std::string& reply) {
  return impl_->io.readReply(linkId, flags, limit, termChar, reply);
}

std::int32_t Library::lastServerCode() const {
  return impl_->connection.lastServerCode();
}

}  // namespace vxi11
