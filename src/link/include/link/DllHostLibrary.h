#pragma once

#include "link/HostProcess.h"
#include "link/InterfaceLibrary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dllhost {
struct Message;
enum class Op : std::uint8_t;
}  // namespace dllhost

// How to start the host process of a 32-bit interface library: the command (the host itself on
// Windows; wine and the host on Linux), and what the library's path is where the host runs.
struct DllHostCommand {
  std::string libraryFile;  // the library as the operator named it, made absolute
  HostProcess::Command process;
  // The longest any call may take, in milliseconds, over each operation's own limit; 0: none.
  int callTimeoutMs = 0;
  std::string hostProgram;  // for messages
  bool underWine = false;
};

// Finds the host and what runs it for `libraryFile`: UPDATER_DLL_HOST, else
// vxi11-dll-host.exe beside the program, else in the installed programs' library folder; on
// Linux, wine (32-bit) on the PATH, with a private wine prefix in the user's cache folder.
// `workingFolder` (where the library reads the images; empty: the program's own) becomes the
// host's. False with `problem` when something is missing.
bool FindDllHost(const std::string& libraryFile, const std::string& workingFolder,
                 DllHostCommand& command, std::string& problem);

// The interface library in a host process of its own, reached over its standard input and
// output. Each call waits for its reply at most the longest the operation may take (a flash
// write longest); after that the host is ended and the call answers kLibraryNoAnswer, and a
// host that ends during a call answers kLibraryHostEnded. The next call starts a new host.
class DllHostLibrary : public InterfaceLibrary {
 public:
  // Starts the host and waits for it to bind the library. Empty with `problem` (the library's
  // name and what is wrong: not loadable, an export missing, no host) when it cannot.
  static std::unique_ptr<DllHostLibrary> Start(DllHostCommand command, std::string& problem);
  ~DllHostLibrary() override;

  // Told once for each call the host did not answer or ended in, with one line that says so.
  void setNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }
  const DllHostCommand& command() const { return command_; }
  // The host process's id; 0 when none runs.
  long hostId() const { return process_.id(); }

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
  explicit DllHostLibrary(DllHostCommand command) : command_(std::move(command)) {}
  bool startHost(std::string& problem);
  // One request and its reply, which has the reply's code and `ints` and `texts` values; the
  // call's result (the reply's first integer, or one of the library's own failures).
  std::int32_t call(const dllhost::Message& request, std::size_t ints, std::size_t texts,
                    dllhost::Message& reply);
  std::int32_t failed(dllhost::Op op, std::int32_t result, const std::string& what);

  DllHostCommand command_;
  HostProcess process_;
  std::function<void(const std::string&)> notice_;
};
