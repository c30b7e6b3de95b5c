// A host process for the tests of the program's side, natively: it speaks the host's framing
// and misbehaves on demand, where the real host under wine cannot be made to.
//   fake_host refuse   refuses to start, as for a library without _reboot@0
//   fake_host serve    answers each request with its operation's code as the result and the
//                      texts with their first byte made '#'; hangs in commit_config, exits in
//                      reboot, and answers interface_name with a buffer one byte short
#include "dllhost/Frame.h"
#include "dllhost/Operations.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool ReadExactly(char* into, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(STDIN_FILENO, into, size);
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

void Send(const dllhost::Message& message) {
  std::string frame;
  if (!dllhost::EncodeFrame(message, frame)) std::exit(3);
  if (::write(STDOUT_FILENO, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
    std::exit(4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "refuse") == 0) {
    Send({dllhost::kHello, {1}, {"has no export _reboot@0"}});
    return 3;
  }
  Send({dllhost::kHello, {0}, {}});
  for (;;) {
    unsigned char header[dllhost::kHeaderBytes];
    std::uint32_t length = 0;
    if (!ReadExactly(reinterpret_cast<char*>(header), sizeof header) ||
        !dllhost::PayloadLength(header, length))
      return 0;
    std::string payload(length, '\0');
    dllhost::Message request;
    if (!ReadExactly(payload.data(), length) || !dllhost::DecodePayload(payload, request)) return 5;
    const auto op = static_cast<dllhost::Op>(request.code);
    if (op == dllhost::Op::commit_config) pause();
    if (op == dllhost::Op::reboot) return 1;
    dllhost::Message reply{static_cast<std::uint8_t>(request.code | dllhost::kReplyBit),
                           {request.code},
                           request.texts};
    for (std::string& text : reply.texts)
      if (!text.empty()) text[0] = '#';
    if (op == dllhost::Op::interface_name) reply.texts[0].pop_back();
    if (op == dllhost::Op::create_link || op == dllhost::Op::queryBusStatus ||
        op == dllhost::Op::device_read)
      reply.ints.push_back(42);
    if (op == dllhost::Op::create_link || op == dllhost::Op::device_write ||
        op == dllhost::Op::flash_file)
      reply.texts.clear();
    Send(reply);
  }
}
