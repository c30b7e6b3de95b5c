#include "cli/TerminalOutput.h"

namespace {
constexpr int kBarWidth = 30;
}

QString PlainTerminalText(const QString& text) {
  QString plain = text;
  for (QChar& c : plain) {
    const char16_t code = c.unicode();
    if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) c = QLatin1Char('?');
  }
  return plain;
}

QString ElapsedText(qint64 ms) {
  const qint64 seconds = ms / 1000;
  return QStringLiteral("%1:%2")
      .arg(seconds / 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TerminalOutput::TerminalOutput(std::FILE* out, std::FILE* err, bool progressBar)
    : out_(out), err_(err), progressBar_(progressBar) {}

void TerminalOutput::progressLine(int step, qint64 elapsedMs, const QString& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clearBar();
  write(out_, QStringLiteral("[step %1  %2] ").arg(step).arg(ElapsedText(elapsedMs)) +
                  PlainTerminalText(text));
}

void TerminalOutput::errorLine(const QString& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clearBar();
  std::fflush(out_);
  write(err_, PlainTerminalText(text));
}

void TerminalOutput::plainLine(const QString& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clearBar();
  write(out_, PlainTerminalText(text));
}

void TerminalOutput::plainPrompt(const QString& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  clearBar();
  std::fputs(text.toLocal8Bit().constData(), out_);
  std::fflush(out_);
}

void TerminalOutput::bar(double fraction, qint64 elapsedMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!progressBar_) return;
  lastFraction_ = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
  const int filled = static_cast<int>(lastFraction_ * kBarWidth + 0.5);
  const QString line = QStringLiteral("\r[") + QString(filled, QLatin1Char('#')) +
                       QString(kBarWidth - filled, QLatin1Char('.')) +
                       QStringLiteral("] %1%  %2")
                           .arg(static_cast<int>(lastFraction_ * 100 + 0.5), 3)
                           .arg(ElapsedText(elapsedMs));
  std::fputs(line.toLocal8Bit().constData(), out_);
  std::fflush(out_);
  barShown_ = true;
}

void TerminalOutput::beep() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!progressBar_) return;
  std::fputc('\a', out_);
  std::fflush(out_);
}

void TerminalOutput::write(std::FILE* to, const QString& line) {
  std::fputs(line.toLocal8Bit().constData(), to);
  std::fputc('\n', to);
  std::fflush(to);
}

void TerminalOutput::clearBar() {
  if (!barShown_) return;
  std::fputs("\r\033[K", out_);
  barShown_ = false;
}
