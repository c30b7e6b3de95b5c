/*
 * Makes a QApplication unless one already exists, at most once per process.
 */
#include "QtTestApplication.h"

#include <QApplication>

void EnsureQtApplication() {
  // Qt keeps a reference to argc and uses argv later, so both must outlive this call.
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application =
      QApplication::instance() == nullptr ? new QApplication(argc, argv) : nullptr;
  (void)application;
}
