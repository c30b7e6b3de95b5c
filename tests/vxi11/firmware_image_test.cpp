/*
 * Checks the firmware image format from both sides: built images are compared with the expected
 * header bytes and read back, and damaged copies must each give their own result. GoodImage()
 * wraps kPayload in a valid header and is the starting point of the image tests. The CRC functions
 * are checked against each other and against a plain bitwise loop.
 */
#include "vxi11/firmware_image.h"

#include <gtest/gtest.h>

#include <functional>

namespace vxi11::image {
namespace {

// These nine digits are the customary check input for CRC algorithms; CRC-32 gives 0xCBF43926 for
// them.
const Bytes kPayload = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

Bytes GoodImage(std::int32_t area = 100) {
  return *Build(area, "00.07", "180831", kPayload);
}

TEST(FirmwareImage, CrcIsTheIeeeCrc32) {
  EXPECT_EQ(Crc32(kPayload), 0xCBF43926u);
}

TEST(FirmwareImage, CrcPiecesAndCombinationsMatchTheWholeWalk) {
  const Bytes image = GoodImage();
  const std::uint32_t whole = Crc32(image);
  const std::uint32_t head = Crc32(image.data(), 10);
  // Crc32Update() carries on from the CRC of the first 10 bytes, while Crc32Combine() joins two
  // CRCs computed apart and so needs the second piece's length.
  EXPECT_EQ(Crc32Update(head, image.data() + 10, image.size() - 10), whole);
  EXPECT_EQ(Crc32Combine(head, Crc32(image.data() + 10, image.size() - 10), image.size() - 10),
            whole);
  Header header;
  ASSERT_EQ(Parse(image, header), Check::Ok);
  EXPECT_EQ(FileCrc32(image, header), whole);
}

TEST(FirmwareImage, LongInputsOfEveryTailLengthMatchABitwiseCrc) {
  Bytes bytes(5000);
  std::uint32_t x = 2463534242u;
  // A xorshift generator: x carries over from byte to byte, and its start must not be zero,
  // because zero would stay zero.
  for (auto& b : bytes) x ^= x << 13, x ^= x >> 17, x ^= x << 5, b = static_cast<std::uint8_t>(x);
  const auto bitwise = [&](std::size_t size) {
    std::uint32_t crc = ~0u;
    for (std::size_t i = 0; i < size; ++i) {
      crc ^= bytes[i];
      // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
      // mixed in only for a set bit.
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  for (std::size_t size :
       {63, 64, 65, 79, 80, 127, 128, 200, 255, 256, 304, 320, 575, 1023, 4097, 5000}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(Crc32(bytes.data(), size), bitwise(size));
  }
}

TEST(FirmwareImage, KnownFileCrcChecksThePayloadAsAWalkWould) {
  Bytes image = GoodImage(101);
  Header header;
  EXPECT_EQ(CheckForArea(image, 101, header, Crc32(image)), Check::Ok);
  EXPECT_EQ(header.revision, "00.07");
  // The file CRC is right here, so the area alone must cause the refusal.
  EXPECT_EQ(CheckForArea(image, 100, header, Crc32(image)), Check::WrongArea);
  image.back() ^= 1;
  // The CRC passed in is that of the changed file; the mismatch has to come from the CRC stored in
  // the header, which still belongs to the old payload.
  EXPECT_EQ(CheckForArea(image, 101, header, Crc32(image)), Check::CrcMismatch);
}

TEST(FirmwareImage, BuiltImageHasTheDocumentedHeaderAndParsesBack) {
  Bytes image = GoodImage(-1);
  ASSERT_EQ(image.size(), kHeaderBytes + kPayload.size());
  EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "6FWI");
  EXPECT_EQ(image[7], 1);      // format version
  EXPECT_EQ(image[8], 0xFF);   // area -1
  EXPECT_EQ(image[15], 9);     // payload length
  // The high byte of 0xCBF43926 comes first, and the field covers the payload only.
  EXPECT_EQ(image[16], 0xCB);  // CRC
  EXPECT_EQ(std::string(&image[20], &image[25]), "00.07");
  EXPECT_EQ(std::string(&image[36], &image[42]), "180831");

  Header header;
  ASSERT_EQ(Parse(image, header), Check::Ok);
  EXPECT_EQ(header.area, -1);
  EXPECT_EQ(header.revision, "00.07");
  EXPECT_EQ(header.date, "180831");
  EXPECT_EQ(CheckForArea(image, 101, header), Check::WrongArea);
}

TEST(FirmwareImage, BuildRefusesUnknownAreaAndOverlongTexts) {
  EXPECT_FALSE(Build(5, "00.07", "180831", kPayload));
  // The revision field runs from byte 20 to byte 35, so 17 characters are one too many; the date
  // is refused at nine.
  EXPECT_FALSE(Build(100, std::string(17, '1'), "180831", kPayload));
  EXPECT_FALSE(Build(100, "00.07", "180831000", kPayload));
}

struct Damage {
  const char* name;
  std::function<void(Bytes&)> apply;
  Check expected;
};

TEST(FirmwareImage, EachDamageIsNamed) {
  const Damage cases[] = {
      {"short", [](Bytes& b) { b.resize(63); }, Check::TooShort},
      {"magic", [](Bytes& b) { b[0] = 'X'; }, Check::BadMagic},
      {"version", [](Bytes& b) { b[7] = 2; }, Check::BadVersion},
      {"area", [](Bytes& b) { b[11] = 102; }, Check::UnknownArea},
      {"payload cut", [](Bytes& b) { b.pop_back(); }, Check::LengthMismatch},
      {"payload grown", [](Bytes& b) { b.push_back(0); }, Check::LengthMismatch},
      {"payload changed", [](Bytes& b) { b.back() ^= 1; }, Check::CrcMismatch},
      {"text after padding", [](Bytes& b) { b[30] = 'x'; }, Check::BadTextField},
      {"reserved", [](Bytes& b) { b[50] = 1; }, Check::BadTextField},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh image, so damages do not add up.
    Bytes image = GoodImage();
    c.apply(image);
    Header header;
    EXPECT_EQ(Parse(image, header), c.expected);
  }
}

}  // namespace
}  // namespace vxi11::image
