#include "vxi11/firmware_image.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "vxi11/big_endian.h"
#include "vxi11/protocol.h"

namespace vxi11::image {

namespace {

constexpr char kMagic[4] = {'6', 'F', 'W', 'I'};
constexpr std::size_t kRevisionOffset = 20;
constexpr std::size_t kDateOffset = 36;
constexpr std::size_t kReservedOffset = 44;

// A NUL-padded text field: text bytes, then only NULs.
bool ReadPaddedText(const std::uint8_t* p, std::size_t size, std::string& out) {
  const auto* end = std::find(p, p + size, 0);
  if (std::any_of(end, p + size, [](std::uint8_t b) { return b != 0; })) return false;
  out.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
  return true;
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  return Crc32Update(static_cast<std::uint32_t>(::crc32(0L, Z_NULL, 0)), data, size);
}

namespace {

#if defined(__x86_64__)
// CRC-32 by folding 64-byte blocks with carry-less multiplication (the method of Gopal et al.,
// "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ"), several times faster than
// zlib's tables on a 4 MiB image. Takes the inverted running value, `size` >= 64 and a
// multiple of 16.
#define VXI11_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

VXI11_FOLD_TARGET inline __m128i Load(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Carries `x` 512 or 128 bits on (by the constants in `k`) and adds the next block.
VXI11_FOLD_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

VXI11_FOLD_TARGET std::uint32_t FoldCrc(std::uint32_t crc, const std::uint8_t* p,
                                        std::size_t size) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(p + 16);
  __m128i x3 = Load(p + 32);
  __m128i x4 = Load(p + 48);
  p += 64;
  size -= 64;
  for (; size >= 64; p += 64, size -= 64) {
    x1 = Fold(x1, k1k2, Load(p));
    x2 = Fold(x2, k1k2, Load(p + 16));
    x3 = Fold(x3, k1k2, Load(p + 32));
    x4 = Fold(x4, k1k2, Load(p + 48));
  }
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  for (; size >= 16; p += 16, size -= 16) x1 = Fold(x1, k3k4, Load(p));

  // 128 bits to 64, then a Barrett reduction to 32.
  __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, low32), k5, 0x00));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool HasFoldCrc() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}

// The same folding on 512-bit registers, four at once, 256 bytes a round: the multiplier is
// what limits the 128-bit folding, and one wide multiply does four of them. Takes what FoldCrc
// takes, with `size` >= 256; folds down to 64 bytes and lets FoldCrc finish from there.
#define VXI11_WIDE_FOLD_TARGET __attribute__((target("pclmul,sse4.1,avx512f,vpclmulqdq")))

// The same two 64-bit constants in each 128-bit lane.
VXI11_WIDE_FOLD_TARGET inline __m512i EachLane(long long high, long long low) {
  return _mm512_set_epi64(high, low, high, low, high, low, high, low);
}

VXI11_WIDE_FOLD_TARGET inline __m512i WideFold(__m512i x, __m512i k, __m512i next) {
  // Both products and the next block, added in one three-way XOR (truth table 0x96).
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00),
                                   _mm512_clmulepi64_epi128(x, k, 0x11), next, 0x96);
}

VXI11_WIDE_FOLD_TARGET std::uint32_t WideFoldCrc(std::uint32_t crc, const std::uint8_t* p,
                                                 std::size_t size) {
  const __m512i by2048 = EachLane(0x01322d1430, 0x011542778a);
  const __m512i by512 = EachLane(0x01c6e41596, 0x0154442bd4);

  __m512i x1 = _mm512_xor_si512(_mm512_loadu_si512(p),
                                _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
  __m512i x2 = _mm512_loadu_si512(p + 64);
  __m512i x3 = _mm512_loadu_si512(p + 128);
  __m512i x4 = _mm512_loadu_si512(p + 192);
  p += 256;
  size -= 256;
  for (; size >= 256; p += 256, size -= 256) {
    x1 = WideFold(x1, by2048, _mm512_loadu_si512(p));
    x2 = WideFold(x2, by2048, _mm512_loadu_si512(p + 64));
    x3 = WideFold(x3, by2048, _mm512_loadu_si512(p + 128));
    x4 = WideFold(x4, by2048, _mm512_loadu_si512(p + 192));
  }
  x1 = WideFold(x1, by512, x2);
  x1 = WideFold(x1, by512, x3);
  x1 = WideFold(x1, by512, x4);
  for (; size >= 64; p += 64, size -= 64) x1 = WideFold(x1, by512, _mm512_loadu_si512(p));

  // The four lanes are the 64 bytes FoldCrc starts from, with the CRC already in them; fewer
  // than 64 bytes (a multiple of 16) are left.
  alignas(64) std::uint8_t folded[64 + 48];
  _mm512_store_si512(folded, x1);
  std::memcpy(folded + 64, p, size);
  return FoldCrc(0, folded, 64 + size);
}

bool HasWideFoldCrc() {
  static const bool has =
      HasFoldCrc() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
  return has;
}
#endif

}  // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
#if defined(__x86_64__)
  if (size >= 64 && HasFoldCrc()) {
    const std::size_t folded = size & ~static_cast<std::size_t>(15);
    crc = folded >= 256 && HasWideFoldCrc() ? ~WideFoldCrc(~crc, data, folded)
                                            : ~FoldCrc(~crc, data, folded);
    data += folded;
    size -= folded;
  }
#endif
  uLong value = crc;
  while (size > 0) {
    const uInt piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    value = ::crc32(value, data, piece);
    data += piece;
    size -= piece;
  }
  return static_cast<std::uint32_t>(value);
}

std::uint32_t Crc32Combine(std::uint32_t crcA, std::uint32_t crcB, std::size_t lengthB) {
  return static_cast<std::uint32_t>(::crc32_combine(crcA, crcB, static_cast<z_off_t>(lengthB)));
}

std::uint32_t FileCrc32(const Bytes& bytes, const Header& header) {
  return Crc32Combine(Crc32(bytes.data(), kHeaderBytes), header.payloadCrc, header.payloadLength);
}

bool IsFlashArea(std::int32_t area) {
  return area == service::kAreaBootBlock || area == service::kAreaFactoryCode ||
         area == service::kAreaUserProgram;
}

std::optional<Bytes> Build(std::int32_t area, const std::string& revision, const std::string& date,
                           const Bytes& payload) {
  if (!IsFlashArea(area) || revision.size() > kRevisionBytes || date.size() > kDateBytes ||
      revision.find('\0') != std::string::npos || date.find('\0') != std::string::npos ||
      payload.size() > 0xffffffffu) {
    return std::nullopt;
  }
  Bytes image(kHeaderBytes, 0);
  std::memcpy(image.data(), kMagic, sizeof kMagic);
  be::Put32(image.data() + 4, kFormatVersion);
  be::Put32(image.data() + 8, static_cast<std::uint32_t>(area));
  be::Put32(image.data() + 12, static_cast<std::uint32_t>(payload.size()));
  be::Put32(image.data() + 16, Crc32(payload));
  std::memcpy(image.data() + kRevisionOffset, revision.data(), revision.size());
  std::memcpy(image.data() + kDateOffset, date.data(), date.size());
  image.insert(image.end(), payload.begin(), payload.end());
  return image;
}

namespace {

// Parse; with `fileCrc` the payload CRC is derived from the whole file's CRC (the CRC is linear:
// crc(h then p) = Crc32Combine(crc(h), 0, |p|) xor crc(p)) instead of walking the payload.
Check ParseWith(const std::uint8_t* data, std::size_t size, Header& header,
                const std::uint32_t* fileCrc) {
  if (size < kHeaderBytes) return Check::TooShort;
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return Check::BadMagic;
  if (be::Get32(data + 4) != kFormatVersion) return Check::BadVersion;
  header.area = static_cast<std::int32_t>(be::Get32(data + 8));
  header.payloadLength = be::Get32(data + 12);
  header.payloadCrc = be::Get32(data + 16);
  if (!ReadPaddedText(data + kRevisionOffset, kRevisionBytes, header.revision) ||
      !ReadPaddedText(data + kDateOffset, kDateBytes, header.date) ||
      std::any_of(data + kReservedOffset, data + kHeaderBytes,
                  [](std::uint8_t b) { return b != 0; })) {
    return Check::BadTextField;
  }
  if (!IsFlashArea(header.area)) return Check::UnknownArea;
  if (header.payloadLength != size - kHeaderBytes) return Check::LengthMismatch;
  const std::size_t payloadSize = size - kHeaderBytes;
  const std::uint32_t payloadCrc =
      fileCrc ? *fileCrc ^ Crc32Combine(Crc32(data, kHeaderBytes), 0, payloadSize)
              : Crc32(data + kHeaderBytes, payloadSize);
  if (payloadCrc != header.payloadCrc) return Check::CrcMismatch;
  return Check::Ok;
}

Check ForArea(Check check, std::int32_t expectedArea, const Header& header) {
  if (check == Check::Ok && header.area != expectedArea) return Check::WrongArea;
  return check;
}

}  // namespace

Check Parse(const std::uint8_t* data, std::size_t size, Header& header) {
  return ParseWith(data, size, header, nullptr);
}

Check CheckForArea(const Bytes& bytes, std::int32_t expectedArea, Header& header) {
  return ForArea(ParseWith(bytes.data(), bytes.size(), header, nullptr), expectedArea, header);
}

Check CheckForArea(const Bytes& bytes, std::int32_t expectedArea, Header& header,
                   std::uint32_t fileCrc) {
  return ForArea(ParseWith(bytes.data(), bytes.size(), header, &fileCrc), expectedArea, header);
}

const char* Describe(Check check) {
  switch (check) {
    case Check::Ok:
      return "image valid";
    case Check::TooShort:
      return "image shorter than its header";
    case Check::BadMagic:
      return "not an image file";
    case Check::BadVersion:
      return "unknown image format version";
    case Check::UnknownArea:
      return "image names an unknown flash area";
    case Check::LengthMismatch:
      return "image length differs from its header";
    case Check::CrcMismatch:
      return "image CRC mismatch";
    case Check::BadTextField:
      return "image header fields damaged";
    case Check::WrongArea:
      return "image is for another flash area";
  }
  return "unknown image check";
}

}  // namespace vxi11::image
