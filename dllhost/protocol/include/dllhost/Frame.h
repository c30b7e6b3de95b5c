#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The framing between the program and the host process of a 32-bit interface library, on the
// host's standard input and output. A frame is a 4-byte little-endian payload length and the
// payload: one code byte, a count of 32-bit integers, a count of texts, the integers
// (little-endian) and the texts, each a 4-byte length and its bytes. Every length is bounded
// before anything is allocated, so neither side trusts the other for a size.
namespace dllhost {

inline constexpr std::size_t kHeaderBytes = 4;
// The largest text a frame carries: far above any command, reply or page list the update sends.
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;
inline constexpr std::size_t kMaxInts = 8;
inline constexpr std::size_t kMaxTexts = 4;
inline constexpr std::size_t kMaxPayloadBytes = 3 + kMaxInts * 4 + kMaxTexts * (4 + kMaxTextBytes);

// Codes: a request carries its operation's code (Operations.h); a reply carries the same code
// with kReplyBit set; the host's first frame is kHello.
inline constexpr std::uint8_t kReplyBit = 0x80;
inline constexpr std::uint8_t kHello = 0x7F;

struct Message {
  std::uint8_t code = 0;
  std::vector<std::int32_t> ints;
  std::vector<std::string> texts;
};

// The whole frame, header included. False when the message exceeds the bounds above.
bool EncodeFrame(const Message& message, std::string& frame);
// The payload length a header announces. False when it is beyond kMaxPayloadBytes.
bool PayloadLength(const unsigned char (&header)[kHeaderBytes], std::uint32_t& length);
// The message in a payload. False when the payload is malformed: counts beyond the bounds, a
// text running past the end, or bytes left over.
bool DecodePayload(const std::string& payload, Message& message);

}  // namespace dllhost
