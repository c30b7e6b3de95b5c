#pragma once

#include <cstddef>
#include <string>

// Texts as a terminal shows them: every control character (C0, DEL, C1, and the invisible
// characters that reorder or hide text) written as an escape such as "\x1b" or "\u202e", so
// that nothing read from a unit, a file, a database or a server can move the cursor, set the
// window's title, clear the screen, make a link or overwrite a line. The one filter for the
// command line, the history, the file check and the image tool. Results are UTF-8.

// The unit's bytes, one byte a character (byte b is U+00b).
std::string TerminalText(const std::string& bytes);
// A text in UTF-8 (a path, a server's message); bytes that are not UTF-8 are escaped too.
std::string TerminalTextOfUtf8(const std::string& utf8);

// `text` (UTF-8, as the two above give it) cut to at most `characters` characters, ending in
// `kCutMark` when it was cut.
std::string CutToWidth(const std::string& text, std::size_t characters);
// How many characters `text` (UTF-8) shows.
std::size_t CharacterCount(const std::string& text);
inline constexpr char kCutMark[] = "...";
