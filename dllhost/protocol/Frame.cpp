#include "dllhost/Frame.h"

namespace dllhost {
namespace {

void PutUint32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t GetUint32(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace

bool EncodeFrame(const Message& message, std::string& frame) {
  if (message.ints.size() > kMaxInts || message.texts.size() > kMaxTexts) return false;
  std::string payload;
  payload += static_cast<char>(message.code);
  payload += static_cast<char>(message.ints.size());
  payload += static_cast<char>(message.texts.size());
  for (std::int32_t value : message.ints) PutUint32(payload, static_cast<std::uint32_t>(value));
  for (const std::string& text : message.texts) {
    if (text.size() > kMaxTextBytes) return false;
    PutUint32(payload, static_cast<std::uint32_t>(text.size()));
    payload += text;
  }
  frame.clear();
  PutUint32(frame, static_cast<std::uint32_t>(payload.size()));
  frame += payload;
  return true;
}

bool PayloadLength(const unsigned char (&header)[kHeaderBytes], std::uint32_t& length) {
  length = GetUint32(header);
  return length >= 3 && length <= kMaxPayloadBytes;
}

bool DecodePayload(const std::string& payload, Message& message) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(payload.data());
  const std::size_t size = payload.size();
  if (size < 3 || size > kMaxPayloadBytes) return false;
  const std::size_t ints = bytes[1];
  const std::size_t texts = bytes[2];
  if (ints > kMaxInts || texts > kMaxTexts) return false;
  std::size_t at = 3;
  if (size - at < ints * 4) return false;
  message = Message{bytes[0], {}, {}};
  for (std::size_t i = 0; i < ints; ++i, at += 4)
    message.ints.push_back(static_cast<std::int32_t>(GetUint32(bytes + at)));
  for (std::size_t i = 0; i < texts; ++i) {
    if (size - at < 4) return false;
    const std::uint32_t length = GetUint32(bytes + at);
    at += 4;
    if (length > kMaxTextBytes || size - at < length) return false;
    message.texts.emplace_back(payload, at, length);
    at += length;
  }
  return at == size;
}

}  // namespace dllhost
