#pragma once

#include <QAccessibleWidget>
#include <QLineEdit>

// The error box as assistive technology sees it: an alert named "Error" whose text is the
// error line, so that a screen reader announces a failure when the box is shown.
class ErrorBoxAccessible : public QAccessibleWidget {
 public:
  explicit ErrorBoxAccessible(QLineEdit* box);
  QString text(QAccessible::Text which) const override;

  // Makes `box` an alert for assistive technology.
  static void MakeAlert(QLineEdit* box);
};
