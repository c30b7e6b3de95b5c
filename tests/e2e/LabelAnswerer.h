#pragma once

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <deque>

// Answers the window's questions for what the unit's label says as an operator (or a barcode
// scanner) would: each dialog that opens gets the next queued text typed and OK, or Cancel when
// none is queued. The questions' texts are kept in order.
class LabelAnswerer : public QObject {
 public:
  LabelAnswerer() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
    timer_.start();
  }

  std::deque<QString> typed;
  QStringList questions;

 private:
  void answer() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != QLatin1String("labelDialog") ||
        !dialog->isVisible())
      return;
    questions << dialog->findChild<QLabel*>()->text();
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    if (typed.empty()) {
      buttons->button(QDialogButtonBox::Cancel)->click();
      return;
    }
    dialog->findChild<QLineEdit*>(QStringLiteral("labelText"))->setText(typed.front());
    typed.pop_front();
    buttons->button(QDialogButtonBox::Ok)->click();
  }

  QTimer timer_;
};
