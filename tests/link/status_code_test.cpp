/*
 * Checks the conversions around library calls: the status taken from a 32-bit result, numbers as
 * they appear in messages, and the text buffers.
 */
#include "core/NumberText.h"
#include "link/LibraryBuffers.h"
#include "link/StatusCode.h"

#include <gtest/gtest.h>

#include <string>

TEST(LowWord, KeepsTheLowSixteenBitsAsSignedValue) {
  struct Case {
    std::int32_t result;
    std::int16_t er;
  };
  // The upper half is dropped and bit 15 is the sign: 0x8000 gives -32768 and 0x12340000 gives 0.
  for (const Case c : {Case{0, 0}, Case{0x00010005, 5}, Case{0xFFFF, -1}, Case{-1, -1},
                       Case{0x7FFF, 32767}, Case{0x8000, -32768}, Case{0x12340000, 0}}) {
    EXPECT_EQ(LowWord(c.result), c.er) << std::hex << c.result;
  }
}

TEST(NumberText, LeadsWithSpaceUnlessNegative) {
  EXPECT_EQ("Create interface link error" + NumberText(5), "Create interface link error 5");
  EXPECT_EQ("Create interface link error" + NumberText(-1), "Create interface link error-1");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(6210), " 6210");
}

TEST(LibraryBuffers, BufferComesBackWholeAndNamesStopAtTheirNul) {
  std::string buffer = BlankBuffer(10);
  EXPECT_EQ(buffer, std::string(10, ' '));
  // The explicit length 6 keeps the NUL in the string; six characters replace six blanks, so the
  // buffer stays ten long.
  buffer.replace(0, 6, std::string("inst0\0", 6));
  EXPECT_EQ(buffer, std::string("inst0\0    ", 10));
  EXPECT_EQ(TextUpToNul(buffer), "inst0");
  EXPECT_EQ(TextUpToNul("no terminator"), "no terminator");
  EXPECT_EQ(BlankBuffer(-1), "");
}
