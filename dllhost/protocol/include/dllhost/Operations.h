#pragma once

#include <array>
#include <cstdint>

// The thirteen operations of the instrument interface library as the host serves them: each
// one's request code and the decorated name of its stdcall export (after '@': the bytes of its
// arguments).
namespace dllhost {

enum class Op : std::uint8_t {
  findVXIserver = 1,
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

struct Export {
  Op op;
  const char* name;
};

inline constexpr std::array<Export, 13> kExports = {{
    {Op::findVXIserver, "_findVXIserver@8"},
    {Op::create_link, "_create_link@20"},
    {Op::interface_name, "_interface_name@8"},
    {Op::destroy_link, "_destroy_link@4"},
    {Op::disconnectEth488, "_disconnectEth488@0"},
    {Op::device_write, "_device_write@12"},
    {Op::device_read, "_device_read@20"},
    {Op::queryBusStatus, "_queryBusStatus@12"},
    {Op::mac_address, "_mac_address@8"},
    {Op::flash_file, "_flash_file@8"},
    {Op::flash_webservice, "_flash_webservice@4"},
    {Op::commit_config, "_commit_config@0"},
    {Op::reboot, "_reboot@0"},
}};

// The export's decorated name; "" for a code that names no operation.
inline const char* ExportName(Op op) {
  for (const Export& e : kExports)
    if (e.op == op) return e.name;
  return "";
}

// The host lends a buffer the library may fill at least this many bytes, whatever the caller's
// length, so that a library that writes more than it was given (a 17-character MAC text into an
// 11-character buffer) stays inside memory the host owns; the caller gets its own length back.
inline constexpr std::size_t kMinLentBufferBytes = 256;

}  // namespace dllhost
