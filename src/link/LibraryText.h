#pragma once

#include <QString>

#include <string>

// Conversion of the program's texts to and from the library's 8-bit local encoding.

std::string ToLibraryText(const QString& text);
// A blank buffer of `length` spaces, for the library to fill.
std::string BlankLibraryBuffer(int length);
// Every character of the buffer as the library left it, embedded NULs included.
QString FromLibraryBuffer(const std::string& buffer);
// The buffer's text up to its first NUL (the whole buffer when it holds none).
QString FromLibraryTextUpToNul(const std::string& buffer);
