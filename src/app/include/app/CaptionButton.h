#pragma once

#include <QPushButton>

// A push button whose caption wraps onto a second line when it does not fit, as the layout's
// narrow buttons ("Prgm  Flash", "Save +  Reboot") need. text() stays the exact caption.
// It is never a default button: Enter presses it only while it has the focus, like space.
class CaptionButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CaptionButton(const QString& caption, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
