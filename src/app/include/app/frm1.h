#pragma once

#include "app/WindowAliveCall.h"
#include "app/WindowAliveClock.h"
#include "app/WindowAliveLibrary.h"
#include "core/ProcedureContext.h"
#include "core/Reporter.h"
#include "core/UpdateRecord.h"

#include <QString>
#include <QWidget>

class CaptionButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QTimer;
class WindowEvents;

// The updater's one window. It owns the update record, shows every control of the operator,
// routes each window event to a WindowEvents handler and offers the reporting operations.
//
// Handlers run one at a time, each to its end. Their library calls and waits run through a
// WindowAliveCall, so the window keeps repainting and answering the window manager meanwhile;
// operator input that comes during a handler is discarded, a tick of Timer2 is held back
// until the handler ends, and a busy cursor shows. While a handler's message box waits for
// an answer, the window behaves as under any modal box: ticks run, its controls take no input.
class frm1 : public QWidget, public Reporter {
  Q_OBJECT

 public:
  static constexpr int kTimer2IntervalMs = 64000;

  // What the window says when it is asked to close while the update runs.
  static const QString kUpdateRunningText;

  // Runs the load step: the window is ready to show when the constructor returns. The
  // procedures reach `library` and `clock` through the window's worker thread.
  frm1(InterfaceLibrary& library, Clock& clock, QString helpFolder, QWidget* parent = nullptr);
  ~frm1() override;

  UpdateRecord& record() { return rec_; }
  // The record, this window, the library and the clock, as every procedure takes them.
  ProcedureContext& procedureContext() { return context_; }
  const QString& helpFolder() const { return helpFolder_; }
  // Events go nowhere until a handler set is given; `events` must outlive the window.
  void setEvents(WindowEvents* events) { events_ = events; }

  // Reporter
  QString progressText() const override;
  void setProgressText(const QString& text) override;
  QString errorText() const override;
  void setErrorText(const QString& text) override;
  bool errorVisible() const override;
  void setErrorVisible(bool visible) override;
  QString serverResponseText() const override;
  void setServerResponseText(const QString& text) override;
  QString serverBoxText() const override;
  void setServerBoxText(const QString& text) override;
  void clearServerList() override;
  void addServerEntry(const QString& entry) override;
  int serverEntryCount() const override;
  QString serverEntry(int index) const override;
  void setButtonEnabled(Button button, bool enabled) override;
  void setLinkLostVisible(bool visible) override;
  void refresh(Box box) override;
  void beep() override;
  Answer showMessage(const QString& text, const QString& title, MessageButtons buttons) override;
  void showHelp(const QString& path) override;
  void endProgram() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void arrangeTabOrder();
  void connectEvents();
  void load();
  void route(void (WindowEvents::*handler)());
  void runHandler(void (WindowEvents::*handler)());
  // A handler runs and is not waiting for the operator in a modal box.
  bool handlerBusy() const;
  bool isPartOfWindow(const QObject* object) const;
  bool isFreeArea(const QPoint& at) const;
  void refuseCloseDuringUpdate();
  CaptionButton* button(Button which) const;
  QWidget* box(Box which) const;

  UpdateRecord rec_;
  WindowAliveCall aliveCall_;
  WindowAliveLibrary aliveLibrary_;
  WindowAliveClock aliveClock_;
  ProcedureContext context_;
  QString helpFolder_;
  WindowEvents* events_ = nullptr;
  int runningHandlers_ = 0;
  bool updateRunning_ = false;
  bool tickHeldBack_ = false;
  bool ended_ = false;
  QMessageBox* updateRunningBox_ = nullptr;
  // The Server Response text as last set, and as the box shows it: lone carriage returns
  // take no line in the box, yet the text reads back as it was set until the operator edits it.
  QString serverResponseSet_;
  QString serverResponseShown_;

  QLineEdit* txtModel = nullptr;
  QGroupBox* frmSetup = nullptr;
  CaptionButton* cmdLdFlash = nullptr;
  CaptionButton* cmdReboot = nullptr;
  QGroupBox* frm6211 = nullptr;
  QPlainTextEdit* txtSvrResp = nullptr;
  QTimer* Timer2 = nullptr;
  QGroupBox* frmCtlrAddr = nullptr;
  CaptionButton* cmdFindSrvrs = nullptr;
  QComboBox* combSrvrs = nullptr;
  CaptionButton* cmdLink = nullptr;
  CaptionButton* cmdHelp = nullptr;
  QLineEdit* txtRev = nullptr;
  QLineEdit* txtError = nullptr;
  QGroupBox* frmResults = nullptr;
  QPlainTextEdit* txtResults = nullptr;
  CaptionButton* cmdExit = nullptr;
  QLabel* lblLinkErr = nullptr;
  QLabel* ImageVantrel = nullptr;
};
