#pragma once

#include "app/WindowAliveCall.h"
#include "app/WindowAliveClock.h"
#include "app/WindowAliveLibrary.h"
#include "core/Presenter.h"
#include "core/UpdateSession.h"
#include "core/WindowSurface.h"
#include "link/KeepAlive.h"

#include <QEvent>
#include <QString>
#include <QWidget>

#include <string>

class CaptionButton;
class UpdateProgressBar;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QTimer;
class WindowEvents;

// The updater's one window. It owns the procedures' session (the linked unit's state and what they
// have shown), shows every control of the operator, routes each window event to a WindowEvents
// handler and presents what the procedures show. It is never asked what it shows.
//
// Handlers run one at a time, each to its end. Their library calls and waits run through a
// WindowAliveCall, so the window keeps repainting and answering the window manager meanwhile;
// operator input that comes during a handler is discarded, a tick of the keep-alive timer is held
// back until the handler ends, and a busy cursor shows. While a handler's message box waits for an
// answer, the window behaves as under any modal box: its controls take no input, and a tick runs,
// so the link stays alive while the operator reads; only a tick that falls due while a library call
// is still in flight waits until that call has ended.
class frm1 : public QWidget, public Presenter, public WindowSurface {
  Q_OBJECT

 public:
  static constexpr int kKeepAliveTimerIntervalMs = kKeepAliveIntervalMs;

  // What the window says when it is asked to close while the update runs.
  static const QString kUpdateRunningText;
  // The window's title; in the simulated mode with kSimulatedTitleMark after it.
  static const QString kTitle;
  static const QString kSimulatedTitleMark;

  // Runs the load step: the window is ready to show when the constructor returns. The
  // procedures reach `library` and `clock` through the window's worker thread.
  frm1(InterfaceLibrary& library, Clock& clock, QString helpFolder, QWidget* parent = nullptr);
  ~frm1() override;

  // The linked unit's state, what the procedures showed, this window as their Presenter, the
  // library and the clock, as every procedure takes them.
  UpdateSession& session() { return session_; }
  const QString& helpFolder() const { return helpFolder_; }
  // Events go nowhere until a handler set is given; `events` must outlive the window.
  void setEvents(WindowEvents* events) { events_ = events; }
  // The unit is a simulated one: the title says so, so that a rehearsal is never taken for
  // work on a real unit.
  void markSimulated();
  // Before the first event: what the start has to tell the operator, in the Progress Window
  // (the folder the unit files come from, when it is not the working folder).
  void showStartNote(const std::string& line);

  // Presenter
  void startProgress(const std::string& firstLine) override;
  void addProgressLine(const std::string& line) override;
  void showErrorLine(const std::string& line) override;
  void hideErrorLine() override;
  void startServerResponse(const std::string& firstLine) override;
  void addServerResponseLine(const std::string& line) override;
  void clearServerList() override;
  void addServerEntry(const std::string& address) override;
  void showSelectedServer(const std::string& address) override;
  void refresh(Box box) override;
  void beep() override;
  // A message box without icon, with the buttons of the decision's kind.
  bool decide(const Decision& decision) override;
  int choose(const Choice& choice) override;                          // frm1Choice.cpp
  std::optional<std::string> ask(const Question& question) override;  // frm1Choice.cpp
  WindowSurface* windowSurface() override { return this; }

  // WindowSurface
  void setButtonEnabled(Button button, bool enabled) override;
  void setLinkLostVisible(bool visible) override;
  void showHelp(const std::string& path) override;
  void endProgram() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Event { FindServer, Link, LdFlash, Reboot, Help, Exit, DoubleClick, TimerTick };

  void createControls();
  void arrangeTabOrder();
  void connectEvents();
  void load();
  void route(Event event);
  void runHandler(Event event);
  void dispatch(Event event);
  // Runs a tick that was held back, unless what held it back still holds.
  void runHeldBackTick();
  // A handler runs and is not waiting for the operator in a modal box.
  bool handlerBusy() const;
  bool isPartOfWindow(const QObject* object) const;
  bool isFreeArea(const QPoint& at) const;
  void refuseCloseDuringUpdate();
  // While the update runs, the controls that could do nothing are disabled; the buttons' states
  // that the steps set meanwhile are applied when it ends.
  void beginUpdate();
  void endUpdate();
  // Input that stays with the Progress Window during a handler: reading back through its text.
  bool isProgressScrolling(const QObject* watched, QEvent::Type type) const;
  // Tells assistive technology at once that the error box shows a new line.
  void announceError();
  void showProgressText();
  void showServerResponseText();
  // A box with only OK, titled as the window: what went wrong outside the procedures.
  void showNotice(const QString& text);
  // Runs `dialog` modal; while a handler waits for the operator in it, the cursor is an arrow.
  int waitForAnswer(QDialog& dialog);
  CaptionButton* button(Button which) const;
  QWidget* box(Box which) const;

  WindowAliveCall aliveCall_;
  WindowAliveLibrary aliveLibrary_;
  WindowAliveClock aliveClock_;
  UpdateSession session_;
  QString helpFolder_;
  WindowEvents* events_ = nullptr;
  int runningHandlers_ = 0;
  bool updateRunning_ = false;
  bool tickHeldBack_ = false;
  bool ended_ = false;
  bool controlsHeld_ = false;
  // The buttons' states as the steps set them while the update holds the controls disabled.
  bool wantedEnabled_[4] = {false, false, false, true};
  QMessageBox* updateRunningBox_ = nullptr;
  // The texts of the Progress Window and the Server Response box, as the procedures' lines
  // built them.
  std::string progressText_;
  std::string serverResponseText_;

  QLineEdit* titleBox_ = nullptr;
  QGroupBox* setupFrame_ = nullptr;
  CaptionButton* programFlashButton_ = nullptr;
  CaptionButton* rebootButton_ = nullptr;
  QGroupBox* responseFrame_ = nullptr;
  QPlainTextEdit* serverResponseBox_ = nullptr;
  QTimer* keepAliveTimer_ = nullptr;
  QGroupBox* serverFrame_ = nullptr;
  CaptionButton* findServerButton_ = nullptr;
  QComboBox* serverList_ = nullptr;
  CaptionButton* linkButton_ = nullptr;
  CaptionButton* helpButton_ = nullptr;
  QLineEdit* revisionLine_ = nullptr;
  QLineEdit* errorBox_ = nullptr;
  QGroupBox* progressFrame_ = nullptr;
  QPlainTextEdit* progressWindow_ = nullptr;
  CaptionButton* exitButton_ = nullptr;
  QLabel* linkLostLabel_ = nullptr;
  QLabel* logo_ = nullptr;
  UpdateProgressBar* progressBar_ = nullptr;
};
