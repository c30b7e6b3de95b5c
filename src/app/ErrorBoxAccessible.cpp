/*
 * Presents chosen QLineEdit boxes to assistive tools as alerts, with the box's text as description
 * and value. MakeAlert() marks a box with a property, and the installed factory builds an
 * ErrorBoxAccessible for marked boxes.
 */
#include "app/ErrorBoxAccessible.h"

namespace {

constexpr char kAlertProperty[] = "accessibleAsAlert";

QAccessibleInterface* ErrorBoxFactory(const QString&, QObject* object) {
  auto* box = qobject_cast<QLineEdit*>(object);
  // nullptr leaves the object to Qt's other factories, so unmarked line edits keep their usual
  // interface.
  if (box == nullptr || !box->property(kAlertProperty).toBool()) return nullptr;
  return new ErrorBoxAccessible(box);
}

}  // namespace

ErrorBoxAccessible::ErrorBoxAccessible(QLineEdit* box)
    : QAccessibleWidget(box, QAccessible::AlertMessage) {}

QString ErrorBoxAccessible::text(QAccessible::Text which) const {
  const auto* box = static_cast<const QLineEdit*>(widget());
  switch (which) {
    case QAccessible::Name:
      return box->accessibleName();
    case QAccessible::Description:
    case QAccessible::Value:
      return box->text();
    default:
      return QAccessibleWidget::text(which);
  }
}

void ErrorBoxAccessible::MakeAlert(QLineEdit* box) {
  static const bool installed = [] {
    QAccessible::installFactory(ErrorBoxFactory);
    return true;
  }();
  (void)installed;
  // Set before the old interface is dropped, since the factory checks it when the next one is
  // built.
  box->setProperty(kAlertProperty, true);
  // Qt may have made the box's interface as it built the box: the next one is the alert.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(box))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
