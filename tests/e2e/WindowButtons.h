#pragma once

#include "app/frm1.h"

#include <QAbstractButton>

#include <cstdio>

// Clicks the window's button with object name `name`, as the operator would; false (and says
// so on standard error) when the button is missing or disabled. For the drivers that run the
// window as a process of its own.
inline bool Press(frm1& window, const char* name) {
  auto* button = window.findChild<QAbstractButton*>(name);
  if (button == nullptr || !button->isEnabled()) {
    std::fprintf(stderr, "%s is missing or disabled\n", name);
    return false;
  }
  button->click();
  return true;
}
