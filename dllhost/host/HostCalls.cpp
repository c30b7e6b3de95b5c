/*
 * Carries out one request message as one call into a library's exports and packs the outcome into
 * a reply. bind fills a table of addresses indexed by operation code, and serve looks the code up
 * there, so an operation has to be bound before it is served. serve checks the message's shape,
 * copies its texts into writable buffers, and calls the address under the signature that belongs
 * to the operation. The reply's first integer is the export's return value, followed by any
 * integer the export may have changed; a text buffer goes back at the length the request gave it.
 */
#include "HostCalls.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using dllhost::Message;
using dllhost::Op;

// The exports' signatures: every argument 32 bits on the stack, popped by the callee.
using FindServer = int(__stdcall*)(int, char*);
using CreateLink = int(__stdcall*)(const char*, int, int, int, int*);
using InterfaceName = int(__stdcall*)(int, char*);
using DestroyLink = int(__stdcall*)(int);
using NoArguments = int(__stdcall*)();
using DeviceWrite = int(__stdcall*)(int, int, const char*);
using DeviceRead = int(__stdcall*)(int, int, char*, int*, char);
using QueryBusStatus = int(__stdcall*)(int, int, int*);
using MacAddress = int(__stdcall*)(int, char*);
using FlashFile = int(__stdcall*)(int, const char*);
using FlashPages = int(__stdcall*)(char*);

// The export as its own signature (through void(*)(), the one type every function pointer
// converts to and from without a warning).
template <typename Function>
Function As(FARPROC f) {
  // Nothing checks the chosen signature here. With __stdcall a wrong argument count would leave
  // the stack pointer off after the return.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(f));
}

// A text for the library: the caller's bytes, NUL-closed.
std::vector<char> Text(const std::string& bytes) {
  std::vector<char> text(bytes.begin(), bytes.end());
  text.push_back('\0');
  return text;
}

// A buffer the library may fill: the caller's bytes, then spaces up to the lent size, then a
// NUL. The caller takes back its own length.
std::vector<char> Lent(const std::string& bytes) {
  // The extra byte holds the NUL and also keeps the buffer from being empty when the caller sends
  // an empty text.
  std::vector<char> buffer(std::max(bytes.size(), dllhost::kMinLentBufferBytes) + 1, ' ');
  std::copy(bytes.begin(), bytes.end(), buffer.begin());
  buffer.back() = '\0';
  return buffer;
}

// The length is the request's own text size, which is less than the size of a buffer from Text or
// Lent, so the copy stays inside it. It does not stop at a NUL: bytes behind one go back as well,
// and whatever the library wrote past the length is dropped.
std::string Back(const std::vector<char>& buffer, std::size_t length) {
  return std::string(buffer.data(), length);
}

// Has to pass before serve indexes the integers or texts, as their counts come from the message.
bool Shape(const Message& m, std::size_t ints, std::size_t texts) {
  return m.ints.size() == ints && m.texts.size() == texts;
}

}  // namespace

void HostExports::bind(Op op, FARPROC address) {
  exports_[static_cast<std::size_t>(op)] = address;
}

// Returns false, with no call made, for an unknown code or a wrong shape; by then the reply may
// already have been overwritten. Request and reply must be separate objects, because the request
// is still read after the reply is set.
bool HostExports::serve(const Message& request, Message& reply) {
  const Op op = static_cast<Op>(request.code);
  // Keeps the table index in range, and relies on reboot having the highest value in Op. A new
  // operation numbered after it would be refused here.
  if (request.code == 0 || request.code > static_cast<std::uint8_t>(Op::reboot)) return false;
  const FARPROC f = exports_[request.code];
  const std::vector<std::int32_t>& in = request.ints;
  reply = Message{static_cast<std::uint8_t>(request.code | dllhost::kReplyBit), {}, {}};
  switch (op) {
    case Op::findVXIserver: {
      if (!Shape(request, 1, 1)) return false;
      std::vector<char> server = Lent(request.texts[0]);
      reply.ints = {As<FindServer>(f)(in[0], server.data())};
      reply.texts = {Back(server, request.texts[0].size())};
      return true;
    }
    case Op::create_link: {
      if (!Shape(request, 4, 1)) return false;
      std::vector<char> device = Text(request.texts[0]);
      // Starts from the caller's value, so that value goes back unchanged if the library does not
      // write one.
      int linkId = in[3];
      // A braced list is evaluated from left to right, so the call has finished before linkId is
      // read for the second integer. The order of the two must stay; device_read and
      // queryBusStatus depend on it too.
      reply.ints = {As<CreateLink>(f)(device.data(), in[0], in[1], in[2], &linkId), linkId};
      return true;
    }
    case Op::interface_name: {
      if (!Shape(request, 1, 1)) return false;
      std::vector<char> name = Lent(request.texts[0]);
      reply.ints = {As<InterfaceName>(f)(in[0], name.data())};
      reply.texts = {Back(name, request.texts[0].size())};
      return true;
    }
    case Op::destroy_link:
      if (!Shape(request, 1, 0)) return false;
      reply.ints = {As<DestroyLink>(f)(in[0])};
      return true;
    case Op::device_write: {
      if (!Shape(request, 2, 1)) return false;
      std::vector<char> data = Text(request.texts[0]);
      reply.ints = {As<DeviceWrite>(f)(in[0], in[1], data.data())};
      return true;
    }
    case Op::device_read: {
      if (!Shape(request, 4, 1)) return false;
      std::vector<char> buffer = Lent(request.texts[0]);
      int size = in[2];
      // The size goes back as a number only and does not shorten the text: with 100 bytes lent and
      // a size of 20 reported, the reply still carries 100 bytes. The last integer is cut to one
      // char, so 10 arrives as a newline.
      reply.ints = {As<DeviceRead>(f)(in[0], in[1], buffer.data(), &size, static_cast<char>(in[3])),
                    size};
      reply.texts = {Back(buffer, request.texts[0].size())};
      return true;
    }
    case Op::queryBusStatus: {
      if (!Shape(request, 3, 0)) return false;
      int status = in[2];
      reply.ints = {As<QueryBusStatus>(f)(in[0], in[1], &status), status};
      return true;
    }
    case Op::mac_address: {
      if (!Shape(request, 1, 1)) return false;
      // Mode 0 fills the text; any other mode reads it as it stands.
      std::vector<char> text = in[0] == 0 ? Lent(request.texts[0]) : Text(request.texts[0]);
      reply.ints = {As<MacAddress>(f)(in[0], text.data())};
      reply.texts = {Back(text, request.texts[0].size())};
      return true;
    }
    case Op::flash_file: {
      if (!Shape(request, 1, 1)) return false;
      std::vector<char> name = Text(request.texts[0]);
      reply.ints = {As<FlashFile>(f)(in[0], name.data())};
      return true;
    }
    case Op::flash_webservice: {
      if (!Shape(request, 0, 1)) return false;
      // The export takes a plain char* and may write into the text, so it is sent back, but
      // without the padding that Lent would add.
      std::vector<char> pages = Text(request.texts[0]);
      reply.ints = {As<FlashPages>(f)(pages.data())};
      reply.texts = {Back(pages, request.texts[0].size())};
      return true;
    }
    // These three share the signature without arguments, and their reply is the return value
    // alone.
    case Op::disconnectEth488:
    case Op::commit_config:
    case Op::reboot:
      if (!Shape(request, 0, 0)) return false;
      reply.ints = {As<NoArguments>(f)()};
      return true;
  }
  return false;
}
