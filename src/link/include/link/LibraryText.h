#pragma once

#include <QString>

#include <string>

// Texts cross into the library and back as 8-bit text, one byte per character, unchanged both
// ways: byte b is character U+00b. A reply byte never turns into a replacement character, so
// what the unit holds is written back to it byte for byte.

// A character above U+00FF cannot cross and becomes '?'.
std::string ToLibraryText(const QString& text);
// A blank buffer of `length` spaces, for the library to fill.
std::string BlankLibraryBuffer(int length);
// Every character of the buffer as the library left it, embedded NULs included.
QString FromLibraryBuffer(const std::string& buffer);
// The buffer's text up to its first NUL (the whole buffer when it holds none).
QString FromLibraryTextUpToNul(const std::string& buffer);
