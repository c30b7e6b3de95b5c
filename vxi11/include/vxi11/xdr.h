#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vxi11 {

using Bytes = std::vector<std::uint8_t>;

// XDR (RFC 4506) encoder: every item is padded to a multiple of 4 bytes, big-endian.
class XdrWriter {
 public:
  XdrWriter();
  void u32(std::uint32_t value);
  void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
  void boolean(bool value) { u32(value ? 1u : 0u); }
  // Variable-length opaque and string: length word, bytes, zero padding.
  void opaque(const void* data, std::size_t size);
  void opaque(std::string_view data) { opaque(data.data(), data.size()); }
  void string(std::string_view text) { opaque(text.data(), text.size()); }
  // Fixed-length opaque: bytes and padding, no length word.
  void fixed(const void* data, std::size_t size);

  const Bytes& bytes() const { return bytes_; }
  Bytes take() { return std::move(bytes_); }
  // Starts a new message in the same room, so a writer kept between calls allocates nothing.
  void clear() { bytes_.clear(); }

 private:
  // Room for a call header and short arguments, so small messages grow without reallocating.
  static constexpr std::size_t kInitialCapacity = 256;
  Bytes bytes_;
};

// Bounded XDR decoder over bytes it does not own. A failed read (too few bytes, or a length
// above its bound) makes the reader fail for good; no length is used before it is checked
// against both the bound and the bytes left.
class XdrReader {
 public:
  XdrReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit XdrReader(const Bytes& bytes) : XdrReader(bytes.data(), bytes.size()) {}

  bool u32(std::uint32_t& value);
  bool i32(std::int32_t& value);
  bool boolean(bool& value);
  bool opaque(std::string& out, std::size_t maxSize);
  bool opaque(Bytes& out, std::size_t maxSize);
  bool string(std::string& out, std::size_t maxSize) { return opaque(out, maxSize); }
  // Variable-length opaque left in place: `data` points into the decoded bytes.
  bool opaqueView(const std::uint8_t*& data, std::size_t& size, std::size_t maxSize);
  bool fixed(void* out, std::size_t size);
  // Skips `size` bytes plus padding.
  bool skip(std::size_t size);

  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }

 private:
  // Checks a length against the bound and the bytes left (with padding); fails the reader if
  // it does not fit.
  bool claim(std::uint32_t length, std::size_t maxSize);

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

inline std::size_t XdrPadded(std::size_t size) {
  return (size + 3) & ~static_cast<std::size_t>(3);
}

}  // namespace vxi11
