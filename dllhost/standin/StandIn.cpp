// Our VXI-11 library behind the thirteen stdcall exports of the instrument interface library,
// built as a 32-bit VXI-11.dll (the export names come from VXI-11.def), so that the program's
// path through the host process can be tested without the maker's library.
//
// Two settings in the environment serve the tests:
//   STANDIN_VXI11_ROUTE=ADDRESS=HOST:PORT   reach ADDRESS at HOST, portmapper on PORT
//   STANDIN_VXI11_HANG_IN=EXPORT            that export (its decorated name) never returns
#include "vxi11/Library.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

vxi11::Config ConfigFromEnvironment() {
  vxi11::Config config;
  const char* route = std::getenv("STANDIN_VXI11_ROUTE");
  if (route == nullptr) return config;
  const std::string text = route;
  const std::size_t equals = text.find('=');
  const std::size_t colon = text.rfind(':');
  if (equals == std::string::npos || colon == std::string::npos || colon < equals) return config;
  vxi11::Route r;
  r.addressText = text.substr(0, equals);
  r.host = text.substr(equals + 1, colon - equals - 1);
  r.portmapperPort = static_cast<std::uint16_t>(std::atoi(text.c_str() + colon + 1));
  config.routes.push_back(r);
  return config;
}

vxi11::Library& Library() {
  static vxi11::Library library(ConfigFromEnvironment());
  return library;
}

// A call that never returns, when the tests ask for one in `name`.
void HangWhenAsked(const char* name) {
  const char* hang = std::getenv("STANDIN_VXI11_HANG_IN");
  if (hang != nullptr && std::strcmp(hang, name) == 0) Sleep(INFINITE);
}

// The caller's buffer of `length` characters as our library takes it, and back.
struct Buffer {
  Buffer(char* at, std::size_t length) : at_(at), text(at, length) {}
  ~Buffer() { std::memcpy(at_, text.data(), text.size()); }
  char* at_;
  std::string text;
};

// The fixed buffer lengths of the interface's callers.
constexpr std::size_t kServerBufferLength = 100;
constexpr std::size_t kInterfaceNameLength = 10;

}  // namespace

extern "C" {

int __stdcall findVXIserver(int index, char* server) {
  HangWhenAsked("_findVXIserver@8");
  Buffer buffer(server, kServerBufferLength);
  return Library().findVXIserver(index, buffer.text);
}

int __stdcall create_link(const char* device, int arg1, int arg2, int arg3, int* linkId) {
  HangWhenAsked("_create_link@20");
  std::int32_t id = *linkId;
  const int result = Library().create_link(device, arg1, arg2, arg3, id);
  *linkId = id;
  return result;
}

int __stdcall interface_name(int selector, char* name) {
  HangWhenAsked("_interface_name@8");
  Buffer buffer(name, kInterfaceNameLength);
  return Library().interface_name(selector, buffer.text);
}

int __stdcall destroy_link(int linkId) {
  HangWhenAsked("_destroy_link@4");
  return Library().destroy_link(linkId);
}

int __stdcall disconnectEth488() {
  HangWhenAsked("_disconnectEth488@0");
  return Library().disconnectEth488();
}

int __stdcall device_write(int linkId, int flags, const char* data) {
  HangWhenAsked("_device_write@12");
  return Library().device_write(linkId, flags, data);
}

int __stdcall device_read(int linkId, int flags, char* buffer, int* size, char termChar) {
  HangWhenAsked("_device_read@20");
  if (*size < 0) return vxi11::kInvalidArgument;
  Buffer reply(buffer, static_cast<std::size_t>(*size));
  std::int32_t length = *size;
  const int result = Library().device_read(linkId, flags, reply.text, length, termChar);
  *size = length;
  return result;
}

int __stdcall queryBusStatus(int linkId, int selector, int* status) {
  HangWhenAsked("_queryBusStatus@12");
  std::int32_t value = *status;
  const int result = Library().queryBusStatus(linkId, selector, value);
  *status = value;
  return result;
}

// The text is as long as the caller made it: its blank buffer, or the MAC text to write.
int __stdcall mac_address(int mode, char* text) {
  HangWhenAsked("_mac_address@8");
  Buffer buffer(text, std::strlen(text));
  return Library().mac_address(mode, buffer.text);
}

int __stdcall flash_file(int area, const char* fileName) {
  HangWhenAsked("_flash_file@8");
  return Library().flash_file(area, fileName);
}

int __stdcall flash_webservice(char* pageList) {
  HangWhenAsked("_flash_webservice@4");
  Buffer buffer(pageList, std::strlen(pageList) + 1);
  return Library().flash_webservice(buffer.text);
}

int __stdcall commit_config() {
  HangWhenAsked("_commit_config@0");
  return Library().commit_config();
}

int __stdcall reboot() {
  HangWhenAsked("_reboot@0");
  return Library().reboot();
}

}  // extern "C"
