#include "link/LibraryText.h"

#include <QByteArray>

std::string ToLibraryText(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

std::string BlankLibraryBuffer(int length) {
  return std::string(static_cast<std::size_t>(length < 0 ? 0 : length), ' ');
}

QString FromLibraryBuffer(const std::string& buffer) {
  return QString::fromLocal8Bit(QByteArray(buffer.data(), static_cast<qsizetype>(buffer.size())));
}

QString FromLibraryTextUpToNul(const std::string& buffer) {
  const std::size_t end = buffer.find('\0');
  return FromLibraryBuffer(end == std::string::npos ? buffer : buffer.substr(0, end));
}
