#include "link/DllHostLibrary.h"

#include "dllhost/Frame.h"
#include "dllhost/Operations.h"
#include "vxi11/Result.h"

#include <algorithm>

namespace {

using dllhost::Message;
using dllhost::Op;

// A host's first start under wine may make its wine prefix first (seconds; more on a loaded
// machine); a later one takes well under a second.
constexpr int kHostStartTimeoutMs = 120000;
// A host asked to end is given this long before it is killed.
constexpr int kHostEndGraceMs = 2000;

// The longest each operation may take in the maker's library: a search listens for replies,
// a flash write takes an image of up to 16 MiB and the unit's check of it, the others are one
// exchange with the unit over its own time-outs.
int CallTimeoutMs(Op op) {
  switch (op) {
    case Op::flash_file:
    case Op::flash_webservice:
      return 600000;
    case Op::findVXIserver:
    case Op::create_link:
    case Op::disconnectEth488:
    case Op::commit_config:
      return 60000;
    default:
      return 30000;
  }
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Message Request(Op op, std::vector<std::int32_t> ints, std::vector<std::string> texts = {}) {
  return Message{static_cast<std::uint8_t>(op), std::move(ints), std::move(texts)};
}

}  // namespace

std::unique_ptr<DllHostLibrary> DllHostLibrary::Start(DllHostCommand command,
                                                      std::string& problem) {
  std::unique_ptr<DllHostLibrary> library(new DllHostLibrary(std::move(command)));
  if (!library->startHost(problem)) return nullptr;
  return library;
}

DllHostLibrary::~DllHostLibrary() {
  process_.finish(kHostEndGraceMs);
}

bool DllHostLibrary::startHost(std::string& problem) {
  const std::string library = command_.libraryFile;
  if (!process_.start(command_.process, problem)) {
    problem = "the interface library " + library + " cannot be used: " + problem;
    return false;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kHostStartTimeoutMs);
  unsigned char header[dllhost::kHeaderBytes];
  std::uint32_t length = 0;
  Message hello;
  HostProcess::Wait wait = process_.read(reinterpret_cast<char*>(header), sizeof header, deadline);
  std::string payload;
  if (wait == HostProcess::Wait::Done && dllhost::PayloadLength(header, length)) {
    payload.resize(length);
    wait = process_.read(payload.data(), length, deadline);
  }
  const bool read = wait == HostProcess::Wait::Done && dllhost::DecodePayload(payload, hello) &&
                    hello.code == dllhost::kHello && hello.ints.size() == 1;
  if (read && hello.ints[0] == 0) return true;
  process_.end();
  if (read && hello.texts.size() == 1) {
    problem = "the interface library " + library + " " + hello.texts[0];
  } else if (wait == HostProcess::Wait::TimedOut) {
    problem = "the interface library's host " + command_.hostProgram + " did not start within " +
              std::to_string(kHostStartTimeoutMs / 1000) + " s";
  } else {
    problem = "the interface library's host " + command_.hostProgram + " ended before it was ready";
    if (command_.underWine)
      problem +=
          " (it needs 32-bit wine: Debian's wine32:i386, after dpkg --add-architecture i386)";
  }
  return false;
}

std::int32_t DllHostLibrary::failed(Op op, std::int32_t result, const std::string& what) {
  process_.end();
  if (notice_)
    notice_("the interface library " + BaseName(command_.libraryFile) + " " + what + " in " +
            dllhost::ExportName(op) + "; its host was ended");
  return result;
}

std::int32_t DllHostLibrary::call(const Message& request, std::size_t ints, std::size_t texts,
                                  Message& reply) {
  const Op op = static_cast<Op>(request.code);
  std::string frame;
  if (!dllhost::EncodeFrame(request, frame)) return vxi11::kInvalidArgument;
  if (!process_.running()) {
    std::string problem;
    if (!startHost(problem)) {
      if (notice_) notice_(problem);
      return vxi11::kLibraryHostEnded;
    }
  }
  const int limitMs = command_.callTimeoutMs > 0 ? command_.callTimeoutMs : CallTimeoutMs(op);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  HostProcess::Wait wait = process_.write(frame, deadline);
  unsigned char header[dllhost::kHeaderBytes];
  std::uint32_t length = 0;
  std::string payload;
  if (wait == HostProcess::Wait::Done)
    wait = process_.read(reinterpret_cast<char*>(header), sizeof header, deadline);
  if (wait == HostProcess::Wait::Done) {
    if (!dllhost::PayloadLength(header, length))
      return failed(op, vxi11::kLibraryHostEnded, "broke the host's protocol");
    payload.resize(length);
    wait = process_.read(payload.data(), length, deadline);
  }
  if (wait == HostProcess::Wait::TimedOut)
    return failed(op, vxi11::kLibraryNoAnswer,
                  "did not answer within " + std::to_string((limitMs + 999) / 1000) + " s");
  if (wait == HostProcess::Wait::Ended)
    return failed(op, vxi11::kLibraryHostEnded, "ended (its host exited or crashed)");
  Message got;
  bool whole = dllhost::DecodePayload(payload, got) &&
               got.code == (request.code | dllhost::kReplyBit) && got.ints.size() == ints &&
               got.texts.size() == texts;
  // A buffer comes back at the length it went out with.
  for (std::size_t i = 0; whole && i < texts; ++i)
    whole = got.texts[i].size() == request.texts[i].size();
  if (!whole) return failed(op, vxi11::kLibraryHostEnded, "broke the host's protocol");
  reply = std::move(got);
  return reply.ints[0];
}

std::int32_t DllHostLibrary::findVXIserver(std::int32_t index, std::string& server) {
  Message reply;
  const std::int32_t result = call(Request(Op::findVXIserver, {index}, {server}), 1, 1, reply);
  if (reply.texts.size() == 1) server = reply.texts[0];
  return result;
}

std::int32_t DllHostLibrary::create_link(const std::string& device, std::int32_t arg1,
                                         std::int32_t arg2, std::int32_t arg3,
                                         std::int32_t& linkId) {
  Message reply;
  const std::int32_t result =
      call(Request(Op::create_link, {arg1, arg2, arg3, linkId}, {device}), 2, 0, reply);
  if (reply.ints.size() == 2) linkId = reply.ints[1];
  return result;
}

std::int32_t DllHostLibrary::interface_name(std::int32_t selector, std::string& name) {
  Message reply;
  const std::int32_t result = call(Request(Op::interface_name, {selector}, {name}), 1, 1, reply);
  if (reply.texts.size() == 1) name = reply.texts[0];
  return result;
}

std::int32_t DllHostLibrary::destroy_link(std::int32_t linkId) {
  Message reply;
  return call(Request(Op::destroy_link, {linkId}), 1, 0, reply);
}

std::int32_t DllHostLibrary::disconnectEth488() {
  Message reply;
  return call(Request(Op::disconnectEth488, {}), 1, 0, reply);
}

std::int32_t DllHostLibrary::device_write(std::int32_t linkId, std::int32_t flags,
                                          const std::string& data) {
  Message reply;
  return call(Request(Op::device_write, {linkId, flags}, {data}), 1, 0, reply);
}

std::int32_t DllHostLibrary::device_read(std::int32_t linkId, std::int32_t flags,
                                         std::string& buffer, std::int32_t& size, char termChar) {
  Message reply;
  const std::int32_t result =
      call(Request(Op::device_read, {linkId, flags, size, static_cast<unsigned char>(termChar)},
                   {buffer}),
           2, 1, reply);
  if (reply.texts.size() == 1) {
    buffer = reply.texts[0];
    size = reply.ints[1];
  }
  return result;
}

std::int32_t DllHostLibrary::queryBusStatus(std::int32_t linkId, std::int32_t selector,
                                            std::int32_t& status) {
  Message reply;
  const std::int32_t result =
      call(Request(Op::queryBusStatus, {linkId, selector, status}), 2, 0, reply);
  if (reply.ints.size() == 2) status = reply.ints[1];
  return result;
}

std::int32_t DllHostLibrary::mac_address(std::int32_t mode, std::string& text) {
  Message reply;
  const std::int32_t result = call(Request(Op::mac_address, {mode}, {text}), 1, 1, reply);
  if (reply.texts.size() == 1) text = reply.texts[0];
  return result;
}

std::int32_t DllHostLibrary::flash_file(std::int32_t area, const std::string& fileName) {
  Message reply;
  return call(Request(Op::flash_file, {area}, {fileName}), 1, 0, reply);
}

std::int32_t DllHostLibrary::flash_webservice(std::string& pageList) {
  Message reply;
  const std::int32_t result = call(Request(Op::flash_webservice, {}, {pageList}), 1, 1, reply);
  if (reply.texts.size() == 1) pageList = reply.texts[0];
  return result;
}

std::int32_t DllHostLibrary::commit_config() {
  Message reply;
  return call(Request(Op::commit_config, {}), 1, 0, reply);
}

std::int32_t DllHostLibrary::reboot() {
  Message reply;
  return call(Request(Op::reboot, {}), 1, 0, reply);
}
