/*
 * Carries text between Qt strings and the library's byte strings as Latin-1, one byte per
 * character in both directions.
 */
#include "link/LibraryText.h"

#include <QByteArray>

std::string ToLibraryText(const QString& text) {
  // Characters outside Latin-1 do not survive this conversion.
  return text.toLatin1().toStdString();
}

std::string BlankLibraryBuffer(int length) {
  return std::string(static_cast<std::size_t>(length < 0 ? 0 : length), ' ');
}

QString FromLibraryBuffer(const std::string& buffer) {
  return QString::fromLatin1(buffer.data(), static_cast<qsizetype>(buffer.size()));
}

QString FromLibraryTextUpToNul(const std::string& buffer) {
  const std::size_t end = buffer.find('\0');
  return FromLibraryBuffer(end == std::string::npos ? buffer : buffer.substr(0, end));
}
