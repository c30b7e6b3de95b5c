#pragma once

#include <string>

// Buffers handed to the interface library, and what it leaves in them.

// A blank buffer of `length` spaces, for the library to fill.
std::string BlankBuffer(int length);
// The buffer's text up to its first NUL (the whole buffer when it holds none).
std::string TextUpToNul(const std::string& buffer);
