#pragma once

#include <cstddef>
#include <string>

// The unit's texts are bytes, one byte a character; both databases keep them in UTF-8 as the
// characters U+0000 to U+00FF.

// `bytes` in UTF-8, appended to `utf8`.
void AppendUtf8(const std::string& bytes, std::string& utf8);
std::string Utf8(const std::string& bytes);
// UTF-8 back to the bytes, into `bytes`; a character beyond U+00FF, which the journal never
// writes, becomes '?'.
void BytesFromUtf8(const char* utf8, std::size_t size, std::string& bytes);
