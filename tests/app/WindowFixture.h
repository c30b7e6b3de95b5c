/*
 * Gives window tests a real frm1 over a fake library and clock, with its events recorded instead
 * of running procedures, and finds its controls by object name.
 */
#pragma once

#include "FakeClock.h"
#include "FakeLibrary.h"
#include "QtTestApplication.h"
#include "RecordingEvents.h"
#include "app/frm1.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// A freshly loaded window whose events go to a recorder.
class WindowFixture : public ::testing::Test {
 public:
  WindowFixture() {
    // Qt needs the application object before any widget is made.
    EnsureQtApplication();
    window = std::make_unique<frm1>(lib, clock, QStringLiteral("/help"));
    window->setEvents(&events);
  }

  template <typename W = QWidget>
  W* control(const char* name) const {
    // A missing name or a wrong type fails the test without stopping it, and null is returned.
    auto* widget = window->findChild<W*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QAbstractButton* button(const char* name) const { return control<QAbstractButton>(name); }
  QComboBox* serverBox() const { return control<QComboBox>("combSrvrs"); }
  QPlainTextEdit* progressBox() const { return control<QPlainTextEdit>("txtResults"); }
  // What the procedures have shown, kept by themselves; the window presents it.
  OperatorDisplay& display() { return window->session().display; }

  FakeLibrary lib;
  FakeClock clock;
  RecordingEvents events;
  // Declared last, so it is destroyed before the objects handed to it.
  std::unique_ptr<frm1> window;
};
