#pragma once

#include <QGroupBox>

// A frame whose border runs through the middle of its title, so that controls placed in the
// frame's own coordinates (the first row about 16 pixels down) sit inside the border.
class FrameBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit FrameBox(const QString& title, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
