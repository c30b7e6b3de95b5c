// The framing between the program and the interface library's host: what goes out comes back
// whole, and every length is checked before anything is allocated.
#include "dllhost/Frame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dllhost::Message;

std::string Uint32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

TEST(DllHostFrame, AMessageComesBackWhole) {
  const Message sent{7, {0, -1, 0x7FFFFFFF}, {std::string("a\0b", 3), std::string(100, ' '), ""}};
  std::string frame;
  ASSERT_TRUE(dllhost::EncodeFrame(sent, frame));
  unsigned char header[dllhost::kHeaderBytes];
  std::copy(frame.begin(), frame.begin() + 4, header);
  std::uint32_t length = 0;
  ASSERT_TRUE(dllhost::PayloadLength(header, length));
  ASSERT_EQ(length, frame.size() - 4);
  Message got;
  ASSERT_TRUE(dllhost::DecodePayload(frame.substr(4), got));
  EXPECT_EQ(got.code, sent.code);
  EXPECT_EQ(got.ints, sent.ints);
  EXPECT_EQ(got.texts, sent.texts);
}

TEST(DllHostFrame, AHeaderBeyondTheBoundsIsRefused) {
  for (std::uint32_t length :
       {0u, 2u, static_cast<std::uint32_t>(dllhost::kMaxPayloadBytes + 1), 0xFFFFFFFFu}) {
    SCOPED_TRACE(length);
    const std::string bytes = Uint32(length);
    unsigned char header[dllhost::kHeaderBytes];
    std::copy(bytes.begin(), bytes.end(), header);
    std::uint32_t read = 0;
    EXPECT_FALSE(dllhost::PayloadLength(header, read));
  }
}

TEST(DllHostFrame, AMalformedPayloadIsRefused) {
  struct Case {
    const char* name;
    std::string payload;
  };
  const Case cases[] = {
      {"too short", std::string("\x01\x00", 2)},
      {"too many integers", std::string("\x01\x09\x00", 3) + std::string(36, '\0')},
      {"too many texts", std::string("\x01\x00\x05", 3) + std::string(20, '\0')},
      {"integers cut off", std::string("\x01\x02\x00", 3) + Uint32(1)},
      {"text longer than what is left", std::string("\x01\x00\x01", 3) + Uint32(10) + "abc"},
      {"text over the largest", std::string("\x01\x00\x01", 3) +
                                    Uint32(dllhost::kMaxTextBytes + 1) +
                                    std::string(dllhost::kMaxTextBytes + 1, 'x')},
      {"bytes left over", std::string("\x01\x00\x00", 3) + "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Message message;
    EXPECT_FALSE(dllhost::DecodePayload(c.payload, message));
  }
}

TEST(DllHostFrame, AMessageBeyondTheBoundsIsNotSent) {
  std::string frame;
  EXPECT_FALSE(
      dllhost::EncodeFrame({1, std::vector<std::int32_t>(dllhost::kMaxInts + 1), {}}, frame));
  EXPECT_FALSE(
      dllhost::EncodeFrame({1, {}, {std::string(dllhost::kMaxTextBytes + 1, 'x')}}, frame));
  EXPECT_TRUE(dllhost::EncodeFrame({1, {}, {std::string(dllhost::kMaxTextBytes, 'x')}}, frame));
}

}  // namespace
