/*
 * Checks XDR encoding and decoding against sizes and bytes worked out by hand. One test writes a
 * run of items and reads them back in the same order. The others give XdrReader input that is too
 * short or over a bound, and expect a refusal.
 */
#include "vxi11/xdr.h"

#include <gtest/gtest.h>

#include <string>

namespace vxi11 {
namespace {

TEST(Xdr, RoundTripsEveryItemWithPadding) {
  XdrWriter out;
  out.u32(0xDEADBEEF);
  out.i32(-2);
  out.boolean(true);
  out.opaque(std::string("abcde"));
  out.string("");
  const char fixed[3] = {'x', 'y', 'z'};
  out.fixed(fixed, sizeof fixed);
  const Bytes& b = out.bytes();
  // "abcde" takes a length word plus 5 bytes padded to 8; the empty string is a length word alone;
  // the fixed item has no length word, just 3 bytes padded to 4. In all 32.
  ASSERT_EQ(b.size(), 4u + 4 + 4 + (4 + 8) + 4 + 4);
  EXPECT_EQ(b[0], 0xDE);
  EXPECT_EQ(b[7], 0xFE);  // -2 big-endian
  EXPECT_EQ(b[24], 0);    // padding after "abcde"

  XdrReader in(b);
  std::uint32_t u = 0;
  std::int32_t i = 0;
  bool flag = false;
  std::string text = "old";
  std::string empty = "old";
  char back[3] = {};
  // Bounds 5 and 0 equal the lengths read, so a bound is inclusive.
  ASSERT_TRUE(in.u32(u) && in.i32(i) && in.boolean(flag) && in.opaque(text, 5) &&
              in.string(empty, 0) && in.fixed(back, 3));
  EXPECT_EQ(u, 0xDEADBEEFu);
  EXPECT_EQ(i, -2);
  EXPECT_TRUE(flag);
  EXPECT_EQ(text, "abcde");
  EXPECT_EQ(empty, "");
  EXPECT_EQ(std::string(back, 3), "xyz");
  EXPECT_EQ(in.remaining(), 0u);
}

struct BadOpaque {
  const char* name;
  Bytes bytes;
  std::size_t bound;
};

TEST(Xdr, RefusesLengthsAboveBoundOrBytesLeftAndStaysFailed) {
  // Each case can fail for one reason only: the first is complete but over its bound of 4, while
  // the second has no effective bound, so only the count of bytes left can refuse it.
  const BadOpaque cases[] = {
      {"above bound", {0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}, 4},
      {"absurd length", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'}, SIZE_MAX},
      {"padding missing", {0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e'}, 100},
      {"cut length word", {0, 0, 0}, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XdrReader in(c.bytes);
    std::string out = "untouched";
    EXPECT_FALSE(in.opaque(out, c.bound));
    EXPECT_EQ(out, "untouched");
    EXPECT_FALSE(in.ok());
    std::uint32_t u = 0;
    EXPECT_FALSE(in.u32(u));  // a failed reader stays failed
  }
}

TEST(Xdr, FixedAndSkipRespectBytesLeft) {
  Bytes b = {1, 2, 3, 4, 5, 6};
  XdrReader in(b);
  EXPECT_FALSE(in.skip(5));  // 5 needs 8 with padding
  // A fresh reader, because the refused skip leaves the first one failed.
  XdrReader in2(b);
  char out[8];
  EXPECT_FALSE(in2.fixed(out, 8));
}

}  // namespace
}  // namespace vxi11
