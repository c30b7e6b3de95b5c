#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// SHA-256 (FIPS 180-4), for the checksums of the image files an update writes.
class Sha256 {
 public:
  Sha256();
  void add(const void* data, std::size_t size);
  // The digest in lower-case hexadecimal; the hash takes nothing more after it.
  std::string hex();

 private:
  void block(const unsigned char* data);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t totalBytes_ = 0;
};
