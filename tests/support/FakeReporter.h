#pragma once

#include "core/Reporter.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <string>
#include <vector>

// A recording stand-in for the main window. It starts as the window does after its load step:
// only "Exit" enabled among the procedure buttons, error box hidden, all boxes empty.
class FakeReporter : public Reporter {
 public:
  struct Message {
    QString text;
    QString title;
    MessageButtons buttons;
  };

  QString progress;
  QString error;
  bool errorShown = false;
  QString serverResponse;
  QString serverBox;
  QStringList serverList;
  bool linkLostShown = false;
  std::map<Button, bool> enabled{{Button::Link, false},
                                 {Button::LdFlash, false},
                                 {Button::Reboot, false},
                                 {Button::Exit, true}};
  int beeps = 0;
  std::vector<Message> messages;
  std::deque<Answer> answers;  // answers to the next message boxes; Ok when none queued
  QStringList helpShown;
  bool ended = false;
  // Every observable action in order: "beep", "refresh Progress", "error shown", "message
  // <title>", "button Link on", "server box <text>", ...
  std::vector<std::string> events;

  bool isEnabled(Button button) const { return enabled.at(button); }
  int count(const std::string& event) const;

  QString progressText() const override { return progress; }
  void setProgressText(const QString& text) override;
  QString errorText() const override { return error; }
  void setErrorText(const QString& text) override;
  bool errorVisible() const override { return errorShown; }
  void setErrorVisible(bool visible) override;
  QString serverResponseText() const override { return serverResponse; }
  void setServerResponseText(const QString& text) override;
  QString serverBoxText() const override { return serverBox; }
  void setServerBoxText(const QString& text) override;
  void clearServerList() override;
  void addServerEntry(const QString& entry) override;
  int serverEntryCount() const override { return static_cast<int>(serverList.size()); }
  QString serverEntry(int index) const override { return serverList.value(index); }
  void setButtonEnabled(Button button, bool on) override;
  void setLinkLostVisible(bool visible) override;
  void refresh(Box box) override;
  void beep() override;
  Answer showMessage(const QString& text, const QString& title, MessageButtons buttons) override;
  void showHelp(const QString& path) override;
  void endProgram() override;
};
