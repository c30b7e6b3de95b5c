#pragma once

#include <cstddef>
#include <string>

// The unit's texts are bytes, one byte a character; both databases keep them in UTF-8 as the
// characters U+0001 to U+00FF, and a NUL byte, which PostgreSQL's texts cannot hold, as U+2400
// (SYMBOL FOR NULL), which no other byte becomes. A NUL kept as U+0000 (SQLite, by earlier
// versions) reads as a NUL too.

// `bytes` in UTF-8, appended to `utf8`.
void AppendUtf8(const std::string& bytes, std::string& utf8);
std::string Utf8(const std::string& bytes);
// UTF-8 back to the bytes, into `bytes`; a character beyond U+00FF but U+2400, which the journal
// never writes, becomes '?'.
void BytesFromUtf8(const char* utf8, std::size_t size, std::string& bytes);
