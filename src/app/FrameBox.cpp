#include "app/FrameBox.h"

#include <QPainter>

namespace {
constexpr int kTitleLeft = 8;
}

FrameBox::FrameBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void FrameBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  // An etched line: a dark rectangle with a light one one pixel below and to the right.
  const QRect border = rect().adjusted(0, metrics.height() / 2, -2, -2);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(border);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(border.translated(1, 1));
  // The title, leading spaces included, interrupts the top line.
  const QRect titleArea(kTitleLeft, 0, metrics.horizontalAdvance(title()) + 2, metrics.height());
  painter.fillRect(titleArea, palette().brush(QPalette::Window));
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
}
