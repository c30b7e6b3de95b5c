// The one filter for what goes to a terminal: control characters shown escaped, the rest
// kept, from the unit's bytes and from UTF-8.
#include "core/TerminalText.h"

#include <gtest/gtest.h>

namespace {

// The input is a std::string rather than a C string so that it can hold a NUL, given with its
// length.
struct Case {
  const char* name;
  std::string in;
  std::string shown;
};

TEST(TerminalText, ShowsEveryControlByteOfTheUnitEscaped) {
  // Here a byte is a character by itself: 0xFC comes out as the two UTF-8 bytes C3 BC, while 0x9B
  // is a control and is escaped. Literals are split after some hex escapes because a following
  // digit or letter such as 2 or b would be read as part of the escape.
  const Case cases[] = {
      {"plain", "Bench 4, left", "Bench 4, left"},
      {"escape sequence", "a\x1b[2Jb", "a\\x1b[2Jb"},
      {"title", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
      {"carriage return and backspace", "bad\r\bfound", "bad\\x0d\\x08found"},
      {"line feed and tab", "a\nb\tc", "a\\x0ab\\x09c"},
      {"nul and delete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
      {"eight-bit controls",
       "\x9b"
       "2J\x85",
       "\\x9b2J\\x85"},
      {"soft hyphen",
       "a\xad"
       "b",
       "a\\xadb"},
      {"latin-1 letters",
       "Pr\xfc"
       "f",
       "Pr\xc3\xbc"
       "f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TerminalText(c.in), c.shown);
  }
}

TEST(TerminalText, ShowsControlsAndBrokenBytesOfUtf8Escaped) {
  const Case cases[] = {
      {"plain",
       "/tmp/Pr\xc3\xbc"
       "f.bin",
       "/tmp/Pr\xc3\xbc"
       "f.bin"},
      {"escape sequence", "a\x1b]8;;file:///etc/passwd\x1b\\b",
       "a\\x1b]8;;file:///etc/passwd\\x1b\\b"},
      {"eight-bit control as a character",
       "a\xc2\x9b"
       "2J",
       "a\\x9b2J"},
      {"direction override",
       "abc\xe2\x80\xae"
       "def",
       "abc\\u202edef"},
      {"stray bytes",
       "a\xff\x9b"
       "b",
       "a\\xff\\x9bb"},
      {"cut character", "a\xe2\x80", "a\\xe2\\x80"},
      {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"four bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TerminalTextOfUtf8(c.in), c.shown);
  }
}

TEST(TerminalText, CutsAtAWidthInCharactersWithAMark) {
  EXPECT_EQ(CutToWidth("abcdef", 6), "abcdef");
  // The mark counts towards the width: 3 characters and 3 dots make 6.
  EXPECT_EQ(CutToWidth("abcdefg", 6), "abc...");
  // Five letters of two bytes are 10 bytes but 5 characters, so width 4 leaves one whole letter
  // and the dots.
  EXPECT_EQ(CutToWidth("\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc", 4), "\xc3\xbc...");
  EXPECT_EQ(CharacterCount(CutToWidth(std::string(1 << 20, 'x'), 48)), 48u);
  EXPECT_EQ(CharacterCount("\xc3\xbc"
                           "a"),
            2u);
}

}  // namespace
