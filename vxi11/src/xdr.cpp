/*
 * Writes and reads XDR data: big-endian 4-byte words, with byte strings zero-padded to a multiple
 * of four. The reader checks the room left before it moves, and its first failure sticks, so that
 * every later read fails too.
 */
#include "vxi11/xdr.h"

#include <cstring>

#include "vxi11/big_endian.h"

namespace vxi11 {

XdrWriter::XdrWriter() {
  bytes_.reserve(kInitialCapacity);
}

void XdrWriter::u32(std::uint32_t value) {
  std::uint8_t word[4];
  be::Put32(word, value);
  bytes_.insert(bytes_.end(), word, word + 4);
}

// Five bytes take twelve: four for the length, five of data and three of padding.
void XdrWriter::opaque(const void* data, std::size_t size) {
  u32(static_cast<std::uint32_t>(size));
  fixed(data, size);
}

void XdrWriter::fixed(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  // With size 0 `data` may be null, so no pointer arithmetic is done on it.
  if (size > 0) bytes_.insert(bytes_.end(), p, p + size);
  bytes_.resize(bytes_.size() + (XdrPadded(size) - size), 0);
}

bool XdrReader::u32(std::uint32_t& value) {
  if (!ok_ || remaining() < 4) return ok_ = false;
  value = be::Get32(data_ + pos_);
  pos_ += 4;
  return true;
}

bool XdrReader::i32(std::int32_t& value) {
  std::uint32_t raw = 0;
  if (!u32(raw)) return false;
  value = static_cast<std::int32_t>(raw);
  return true;
}

bool XdrReader::boolean(bool& value) {
  std::uint32_t raw = 0;
  if (!u32(raw)) return false;
  value = raw != 0;
  return true;
}

// Checks a length taken from the input before anything is copied, without moving the position. The
// limit applies to the bare length, the room to the padded one: length 5 passes a limit of 5 but
// needs 8 bytes left.
bool XdrReader::claim(std::uint32_t length, std::size_t maxSize) {
  if (!ok_ || length > maxSize || XdrPadded(length) > remaining()) return ok_ = false;
  return true;
}

bool XdrReader::opaque(std::string& out, std::size_t maxSize) {
  std::uint32_t length = 0;
  if (!u32(length) || !claim(length, maxSize)) return false;
  out.assign(reinterpret_cast<const char*>(data_ + pos_), length);
  pos_ += XdrPadded(length);
  return true;
}

bool XdrReader::opaque(Bytes& out, std::size_t maxSize) {
  std::uint32_t length = 0;
  if (!u32(length) || !claim(length, maxSize)) return false;
  out.assign(data_ + pos_, data_ + pos_ + length);
  pos_ += XdrPadded(length);
  return true;
}

// Copies nothing: `data` points into the reader's input and is good only as long as those bytes
// are.
bool XdrReader::opaqueView(const std::uint8_t*& data, std::size_t& size, std::size_t maxSize) {
  std::uint32_t length = 0;
  if (!u32(length) || !claim(length, maxSize)) return false;
  data = data_ + pos_;
  size = length;
  pos_ += XdrPadded(length);
  return true;
}

bool XdrReader::fixed(void* out, std::size_t size) {
  if (!ok_ || XdrPadded(size) > remaining()) return ok_ = false;
  if (size > 0) std::memcpy(out, data_ + pos_, size);
  pos_ += XdrPadded(size);
  return true;
}

// `size` is given without padding: skipping 6 moves 8.
bool XdrReader::skip(std::size_t size) {
  if (!ok_ || XdrPadded(size) > remaining()) return ok_ = false;
  pos_ += XdrPadded(size);
  return true;
}

}  // namespace vxi11
