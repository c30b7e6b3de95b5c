/*
 * Turns text from outside into UTF-8 that a terminal shows without acting on it, and measures and
 * cuts such text by characters. Both converters send characters through one filter, which writes
 * controls as visible escapes; they differ in whether a byte is a character by itself or part of a
 * UTF-8 sequence.
 */
#include "core/TerminalText.h"

#include <cstdio>

namespace {
// The lead byte tells the length and each following byte carries six bits: U+20AC becomes E2 82
// AC.
void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Characters a terminal acts on or that hide or reorder what follows: the C0 and C1 controls,
// DEL, the zero-width and direction marks, the bidirectional embeddings, overrides and
// isolates, the line and paragraph separators and the byte order mark.
bool IsControl(char32_t code) {
  // Line feed and tab lie below 0x20 and are escaped as well, so the result stays on one line.
  return code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0xAD ||
         (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
         (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF || (code >= 0xFFF9 && code <= 0xFFFB);
}

void AppendShown(char32_t code, std::string& out) {
  if (!IsControl(code)) return AppendUtf8(code, out);
  char escape[12];
  if (code < 0x100) {
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(code));
  } else {
    // Four digits are enough, as the highest character escaped is U+FFFB.
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
  }
  out += escape;
}

// The character that starts at `text[at]` and how many bytes it takes; 0 bytes when they are
// no UTF-8 (a stray byte, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t DecodeUtf8(const std::string& text, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  // The smallest code that needs this length. C0 AF decodes to 0x2F, which is below 0x80, and is
  // refused as overlong.
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}
}  // namespace

std::string TerminalText(const std::string& bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  // Each byte is taken as the character of the same number, so E9 comes out as C3 A9. The cast
  // keeps bytes from 0x80 up from turning negative.
  for (const char c : bytes) AppendShown(static_cast<unsigned char>(c), shown);
  return shown;
}

std::string TerminalTextOfUtf8(const std::string& utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t code = 0;
    const std::size_t length = DecodeUtf8(utf8, at, code);
    if (length == 0) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x",
                    static_cast<unsigned>(static_cast<unsigned char>(utf8[at])));
      shown += escape;
      // Only the one bad byte is skipped, so decoding resumes at the next: C3 41 gives "\xc3A".
      ++at;
    } else {
      AppendShown(code, shown);
      at += length;
    }
  }
  return shown;
}

std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  // Continuation bytes, 10xxxxxx, are left out, so each character counts once by its lead byte.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::string CutToWidth(const std::string& text, std::size_t characters) {
  if (CharacterCount(text) <= characters) return text;
  const std::size_t mark = sizeof kCutMark - 1;
  // With no room for the whole mark, as much of it as fits stands for the text.
  if (characters < mark) return std::string(kCutMark, characters);
  std::size_t kept = 0;
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
    // Stops at the lead byte of the first character that no longer fits, so no character is split.
    // With a limit of 10 and a mark of three, seven characters are kept.
    if (kept == characters - mark) break;
    ++kept;
  }
  return text.substr(0, end) + kCutMark;
}
