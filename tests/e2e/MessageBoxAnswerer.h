#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <deque>

// Answers the window's modal message boxes as an operator would: each box that opens gets the
// next queued button (Cancel, or OK for a box without Cancel, when none is queued). The texts
// of the boxes are kept in order.
class MessageBoxAnswerer : public QObject {
 public:
  MessageBoxAnswerer() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { answerOpenBox(); });
    timer_.start();
  }

  // Leaves every box from now on to the test.
  void stop() { timer_.stop(); }

  std::deque<QMessageBox::StandardButton> answers;
  QStringList texts;
  QStringList titles;

 private:
  void answerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    texts << box->text();
    titles << box->windowTitle();
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    QAbstractButton* button = box->button(answer);
    if (!button) button = box->button(QMessageBox::Ok);
    if (button) button->click();
  }

  QTimer timer_;
};
