/*
 * Checks the functions that turn a unit's text replies into numbers, a lock state and
 * identification fields, and a date value back into text. Each test runs through a table of inputs
 * with expected results and streams the row's text into the failure message, so that the failing
 * row can be told. The tests share no state and may run in any order.
 */
#include "update/IdentificationText.h"

#include <gtest/gtest.h>

namespace {

TEST(NumericValue, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
  // Reading ends at the first character that cannot continue the number, so "1.2.3" gives 1.2.
  // Blanks are passed over even between digits: "1 2" gives 12. A text that does not begin with a
  // number gives 0, as "v 000707" does.
  for (const Case c : {Case{"180831", 180831}, Case{"v 000707", 0}, Case{"  42abc", 42},
                       Case{"1 2", 12}, Case{"-3x", -3}, Case{"0.25", 0.25}, Case{"1.2.3", 1.2},
                       Case{"", 0}, Case{".", 0}, Case{"-", 0}}) {
    EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
  }
}

TEST(LockStateValue, RoundsHalvesToEvenAndTreatsOverflowAsUnlocked) {
  struct Case {
    const char* reply;
    std::int16_t lock;
  };
  // Values outside the 16-bit range give 0 instead of wrapping: 65537 cut to 16 bits would be 1
  // and read as locked.
  for (const Case c : {Case{"1", 1}, Case{"0", 0}, Case{"0.5", 0}, Case{"1.5", 2}, Case{"2.5", 2},
                       Case{"0.51", 1}, Case{"1.49", 1}, Case{"-0.5", 0}, Case{"-1.5", -2},
                       Case{"32767", 32767}, Case{"-32768", -32768}, Case{"32768", 0},
                       Case{"65537", 0}, Case{"-32769", 0}, Case{"99999999999999999999999", 0}}) {
    EXPECT_EQ(LockStateValue(c.reply), c.lock) << c.reply;
  }
  // 400 nines exceed the range of a double too, so here the number overflows before the 16-bit
  // range is even asked about.
  EXPECT_EQ(LockStateValue(std::string(400, '9')), 0);
}

TEST(ParseIdentification, TakesSerialNumberRevisionAndFirmwareDate) {
  struct Case {
    const char* idn;
    const char* serial;
    // Tells a blank serial field from a missing one; the serial number is empty in both cases.
    bool hasSerialField;
    const char* revision;
    const char* digits;
    double value;
  };
  // A serial field of eight digits keeps the last seven: 12345678 gives 2345678. A version of two
  // groups repeats the second, so 18.08 gives 180808.
  const Case cases[] = {
      {"Vantrel Electronics, 6210, 123456,Rev 00.07 Ver 18.08.31", "123456", true, "00.07",
       "180831", 180831},
      {"Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15", "1234567", true, "00.06",
       "180315", 180315},
      {" Vantrel Electronics, 6210, 1234567, Rev 00.07 Ver 18.08.31", "1234567", true, "00.07",
       "180831", 180831},
      {"Vantrel Electronics, 6210, 1234567, Rev 00.07 Ver 18.08", "1234567", true, "00.07",
       "180808", 180808},
      {"Vantrel Electronics, 6210, 1234567, Rev 00.07 Ver 180831", "1234567", true, "00.07",
       "180831", 180831},
      {"Vantrel Electronics, 6210, 1234567,Rev 00.07", "1234567", true, "00.07", "v 000707", 0},
      {"Vantrel Electronics, 6210, 12345678, Rev 00.07 Ver 18.08.31", "2345678", true, "00.07",
       "180831", 180831},
      {"Vantrel Electronics, 6210, 1234567, Ver 18.08.31", "1234567", true, "", "180831", 180831},
      // Serial fields shorter than the seven-character window give what stands there.
      {"Vantrel Electronics, 6210, ,Rev 00.07 Ver 18.08.31", "", true, "00.07", "180831", 180831},
      {"Vantrel Electronics, 6210, 12,Rev 00.07 Ver 18.08.31", "12", true, "00.07", "180831",
       180831},
      // Fewer than three commas: there is no serial field at all.
      {"Vantrel Electronics, 6210, 1234567", "", false, "", "234567", 234567},
      {"Vantrel Electronics, 6210", "", false, "", "210", 210},
      {"", "", false, "", "", 0},
  };
  for (const Case& c : cases) {
    const IdentificationFields fields = ParseIdentification(c.idn);
    EXPECT_EQ(fields.serialNumber, c.serial) << c.idn;
    EXPECT_EQ(fields.hasSerialField, c.hasSerialField) << c.idn;
    EXPECT_EQ(fields.revision, c.revision) << c.idn;
    EXPECT_EQ(fields.dateDigits, c.digits) << c.idn;
    EXPECT_DOUBLE_EQ(fields.dateValue, c.value) << c.idn;
  }
}

TEST(DateValueText, ShowsTheValueAsTheVerdictLinesDo) {
  struct Case {
    double value;
    const char* text;
  };
  // Values from zero up carry a blank where the minus sign would stand.
  for (const Case c : {Case{180315, " 180315"}, Case{0, " 0"}, Case{-5, "-5"}, Case{1e20, " 1e+20"},
                       Case{-1.5e16, "-1.5e+16"}}) {
    EXPECT_EQ(DateValueText(c.value), c.text) << c.text;
  }
}

}  // namespace
