// The framing between the program and the interface library's host, from arbitrary bytes as
// either end may receive them: a header and a payload are checked before anything is
// allocated, and whatever decodes encodes back to exactly the bytes it came from.
#include "dllhost/Frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < dllhost::kHeaderBytes) return 0;
  unsigned char header[dllhost::kHeaderBytes];
  for (std::size_t i = 0; i < dllhost::kHeaderBytes; ++i) header[i] = data[i];
  std::uint32_t length = 0;
  if (!dllhost::PayloadLength(header, length)) return 0;
  if (length > dllhost::kMaxPayloadBytes) std::abort();
  const std::string payload(reinterpret_cast<const char*>(data) + dllhost::kHeaderBytes,
                            size - dllhost::kHeaderBytes);
  dllhost::Message message;
  if (!dllhost::DecodePayload(payload, message)) return 0;
  std::string frame;
  if (!dllhost::EncodeFrame(message, frame)) std::abort();
  if (frame.compare(dllhost::kHeaderBytes, std::string::npos, payload) != 0) std::abort();
  return 0;
}
