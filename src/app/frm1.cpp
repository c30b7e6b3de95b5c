#include "app/frm1.h"

#include "app/CaptionButton.h"
#include "app/HelpViewer.h"
#include "app/UpdateProgressBar.h"
#include "app/WindowEvents.h"
#include "core/NumberText.h"
#include "core/SystemConstants.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr int kClientWidth = 570;
constexpr int kClientHeight = 434;

// The procedures' texts are bytes, one byte a character, as the unit has them.
QString shown(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A carriage return that closes no line (a unit's reply may end in one) would show as a line
// break of its own in a multi-line box.
QString withoutLoneCarriageReturns(QString text) {
  static const QRegularExpression loneCr(QStringLiteral("\r(?!\n)"));
  return text.remove(loneCr);
}

// Input by which the operator acts on the window. Repaints, focus and hover changes, and the
// window manager's own requests are not among them; a close request is handled by closeEvent.
bool isOperatorInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// A message box as the procedures' boxes look: no icon, the text as it is, never as markup
// (texts can carry replies of a unit).
void PrepareMessageBox(QMessageBox& message, const QString& title, const QString& text) {
  message.setIcon(QMessageBox::NoIcon);
  message.setWindowTitle(title);
  message.setTextFormat(Qt::PlainText);
  message.setText(text);
}

// The buttons of each kind of decision, with its default answer and the answer that closing
// the box counts as.
void SetDecisionButtons(QMessageBox& message, DecisionKind kind) {
  switch (kind) {
    case DecisionKind::WrongAddress:
      message.setStandardButtons(QMessageBox::Ok);
      message.setEscapeButton(QMessageBox::Ok);
      return;
    case DecisionKind::ConfirmUpdate:
      message.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      message.setDefaultButton(QMessageBox::Ok);
      message.setEscapeButton(QMessageBox::Cancel);
      return;
    case DecisionKind::ReloadWebPages:
    case DecisionKind::FinishUnfinishedUpdate:
      message.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      message.setDefaultButton(QMessageBox::Yes);
      message.setEscapeButton(QMessageBox::No);
      return;
    case DecisionKind::ProgramSameFirmware:
    case DecisionKind::ProgramOlderFirmware:
      message.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      message.setDefaultButton(QMessageBox::No);
      message.setEscapeButton(QMessageBox::No);
      return;
  }
}

// Keeps the override cursor pushed for as long as it lives.
class CursorShown {
 public:
  explicit CursorShown(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
  ~CursorShown() { QApplication::restoreOverrideCursor(); }
  CursorShown(const CursorShown&) = delete;
  CursorShown& operator=(const CursorShown&) = delete;
};

}  // namespace

const QString frm1::kUpdateRunningText = QStringLiteral(
    "The update is running and must not be interrupted.  Wait until the program tells you "
    "that you may exit.");

const QString frm1::kTitle = QStringLiteral("6210  Auto Update Program");
const QString frm1::kSimulatedTitleMark = QStringLiteral(" - SIMULATED UNIT");

frm1::frm1(InterfaceLibrary& library, Clock& clock, QString helpFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      aliveLibrary_(library, aliveCall_),
      aliveClock_(clock, aliveCall_),
      session_(*this, aliveLibrary_, aliveClock_),
      helpFolder_(std::move(helpFolder)) {
  setObjectName(QStringLiteral("frm1"));
  setWindowTitle(kTitle);
  setWindowIcon(QIcon(QStringLiteral(":/app/Vantrel.ico")));
  setFixedSize(kClientWidth, kClientHeight);
  createControls();
  connectEvents();
  // The bar follows the update's steps and its waits; the update's start holds the controls.
  session_.observer = progressBar_;
  progressBar_->setWaitScale(clock.waitScale());
  progressBar_->setUpdateStarted([this] { beginUpdate(); });
  aliveClock_.setWaitTold([this](double seconds) { progressBar_->waitTold(seconds); });
  load();
  // Sees operator input before any control does, so that input made during a handler's
  // waits can be discarded.
  qApp->installEventFilter(this);
}

frm1::~frm1() = default;

void frm1::markSimulated() {
  setWindowTitle(kTitle + kSimulatedTitleMark);
}

void frm1::showStartNote(const std::string& line) {
  session_.display.setProgress(line);
}

void frm1::connectEvents() {
  connect(findServerButton_, &QPushButton::clicked, this, [this] { route(Event::FindServer); });
  connect(linkButton_, &QPushButton::clicked, this, [this] { route(Event::Link); });
  connect(programFlashButton_, &QPushButton::clicked, this, [this] { route(Event::LdFlash); });
  connect(rebootButton_, &QPushButton::clicked, this, [this] { route(Event::Reboot); });
  connect(helpButton_, &QPushButton::clicked, this, [this] { route(Event::Help); });
  connect(exitButton_, &QPushButton::clicked, this, [this] { route(Event::Exit); });
  connect(keepAliveTimer_, &QTimer::timeout, this, [this] { route(Event::TimerTick); });
  // Every change of the server box's text, typed or set by a step, makes a link possible.
  connect(serverList_, &QComboBox::editTextChanged, this,
          [this] { setButtonEnabled(Button::Link, true); });
  // A tick held back while a call was in flight may run once it has ended. Queued, so that it
  // runs from the event loop and not inside the procedure whose call just returned.
  aliveCall_.setWorkEndedHandler([this] {
    if (tickHeldBack_) {
      QMetaObject::invokeMethod(
          this, [this] { runHeldBackTick(); }, Qt::QueuedConnection);
    }
  });
}

void frm1::load() {
  setButtonEnabled(Button::Link, false);
  setButtonEnabled(Button::LdFlash, false);
  setButtonEnabled(Button::Reboot, false);
  setButtonEnabled(Button::Exit, true);
  setLinkLostVisible(false);
  titleBox_->setText(QStringLiteral("Firmware Update for Vantrel Model ") +
                     shown(NumberText(std::stoll(kModelNumber))));
  revisionLine_->setText(QStringLiteral("Revised 09-04-2018"));
  progressWindow_->setEnabled(true);
  // The error box shows text but never takes focus or input.
  errorBox_->setEnabled(false);
  keepAliveTimer_->start();
  exitButton_->setFocus();
}

void frm1::route(Event event) {
  if (ended_ || events_ == nullptr) return;
  // An event handled during a handler's waits acts on nothing. Operator input does not get
  // here (eventFilter); a tick is held back and runs once the handler has ended, as a timer
  // that came due during a long step does. At a handler's question a tick runs, unless a
  // library call (a tick's own probe) is still in flight: the library serves one at a time.
  if (handlerBusy() || aliveCall_.inFlight()) {
    if (event == Event::TimerTick) tickHeldBack_ = true;
    return;
  }
  runHandler(event);
  if (runningHandlers_ == 0) runHeldBackTick();
}

void frm1::runHeldBackTick() {
  if (!tickHeldBack_) return;
  tickHeldBack_ = false;
  route(Event::TimerTick);
}

void frm1::runHandler(Event event) {
  const bool outermost = runningHandlers_ == 0;
  std::optional<CursorShown> busy;
  if (outermost) {
    busy.emplace(Qt::WaitCursor);
    updateRunning_ = event == Event::LdFlash;
  }
  ++runningHandlers_;
  dispatch(event);
  if (outermost) {
    // Input that reached the application after the handler's last wait is discarded too:
    // nothing the operator did while the handler ran acts after it.
    QCoreApplication::processEvents();
    endUpdate();
    updateRunning_ = false;
    if (updateRunningBox_ != nullptr) updateRunningBox_->hide();
  }
  --runningHandlers_;
}

void frm1::dispatch(Event event) {
  switch (event) {
    case Event::FindServer:
      return events_->onFindServer();
    case Event::Link:
      // What the operator typed or picked, as the procedures take text: one byte a character.
      return events_->onLink(serverList_->currentText().toLatin1().toStdString());
    case Event::LdFlash:
      return events_->onLdFlash();
    case Event::Reboot:
      return events_->onReboot();
    case Event::Help:
      return events_->onHelp();
    case Event::Exit:
      return events_->onExit();
    case Event::DoubleClick:
      return events_->onDoubleClick();
    case Event::TimerTick:
      return events_->onTimerTick();
  }
}

bool frm1::handlerBusy() const {
  // A modal box of the handler is waiting for the operator: Qt keeps the window's controls
  // from taking input, and the box itself must take it.
  return runningHandlers_ > 0 && QApplication::activeModalWidget() == nullptr;
}

bool frm1::isPartOfWindow(const QObject* object) const {
  if (object == static_cast<const QObject*>(windowHandle())) return true;
  const auto* widget = qobject_cast<const QWidget*>(object);
  return widget != nullptr && widget->window() == this;
}

bool frm1::isProgressScrolling(const QObject* watched, QEvent::Type type) const {
  if (watched == progressWindow_->verticalScrollBar()) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::Wheel;
  }
  return type == QEvent::Wheel && watched == progressWindow_->viewport();
}

bool frm1::eventFilter(QObject* watched, QEvent* event) {
  if (handlerBusy() && isOperatorInput(event->type()) && isPartOfWindow(watched) &&
      !isProgressScrolling(watched, event->type())) {
    event->accept();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void frm1::closeEvent(QCloseEvent* event) {
  // Closing is Exit, so a unit unlocked at identification is locked again. A close asked for
  // while a handler runs would cut into it, so it is refused; during the update the operator
  // is told why. Without handlers (a bare preview) there is no Exit and the window just closes.
  if (ended_ || events_ == nullptr) {
    event->accept();
    return;
  }
  event->ignore();
  if (runningHandlers_ == 0) {
    route(Event::Exit);
  } else if (updateRunning_ && handlerBusy()) {
    refuseCloseDuringUpdate();
  }
}

void frm1::refuseCloseDuringUpdate() {
  // Not modal: the update goes on while the box is shown, and the box goes when it ends.
  if (updateRunningBox_ == nullptr) {
    updateRunningBox_ = new QMessageBox(this);
    updateRunningBox_->setObjectName(QStringLiteral("updateRunningBox"));
    updateRunningBox_->setIcon(QMessageBox::NoIcon);
    updateRunningBox_->setWindowTitle(windowTitle());
    updateRunningBox_->setTextFormat(Qt::PlainText);
    updateRunningBox_->setText(kUpdateRunningText);
    updateRunningBox_->setStandardButtons(QMessageBox::Ok);
    updateRunningBox_->setWindowModality(Qt::NonModal);
  }
  updateRunningBox_->show();
  updateRunningBox_->raise();
  updateRunningBox_->activateWindow();
}

void frm1::beginUpdate() {
  updateRunning_ = true;
  if (controlsHeld_) return;
  for (const Button which : {Button::Link, Button::LdFlash, Button::Reboot, Button::Exit})
    wantedEnabled_[static_cast<int>(which)] = button(which)->isEnabled();
  controlsHeld_ = true;
  // The Progress Window keeps the focus, where the operator can read back through the steps.
  progressWindow_->setFocus();
  for (QWidget* control : std::initializer_list<QWidget*>{findServerButton_, serverList_,
                                                          linkButton_, programFlashButton_,
                                                          rebootButton_, helpButton_, exitButton_})
    control->setEnabled(false);
}

void frm1::endUpdate() {
  progressBar_->endUpdate();
  if (!controlsHeld_) return;
  controlsHeld_ = false;
  // "Find Server", the server box and "Help" are never disabled otherwise.
  findServerButton_->setEnabled(true);
  serverList_->setEnabled(true);
  helpButton_->setEnabled(true);
  for (const Button which : {Button::Link, Button::LdFlash, Button::Reboot, Button::Exit})
    setButtonEnabled(which, wantedEnabled_[static_cast<int>(which)]);
}

void frm1::mouseDoubleClickEvent(QMouseEvent* event) {
  if (isFreeArea(event->position().toPoint())) {
    route(Event::DoubleClick);
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

bool frm1::isFreeArea(const QPoint& at) const {
  // Only the window's own area counts, not a control that passed the click on. A disabled
  // control directly on the window (the error box) takes no clicks: its area is the window's.
  const QWidget* hit = childAt(at);
  return hit == nullptr || (hit->parentWidget() == this && !hit->isEnabled());
}

void frm1::startProgress(const std::string& firstLine) {
  progressText_ = firstLine;
  showProgressText();
}

void frm1::addProgressLine(const std::string& line) {
  progressText_ += kLineBreak;
  progressText_ += line;
  showProgressText();
}

void frm1::showProgressText() {
  progressWindow_->setPlainText(shown(progressText_));
  // The newest line says where the update stands, or what failed and what to restore by hand:
  // keep it in view when the text is longer than the box.
  progressWindow_->moveCursor(QTextCursor::End);
  progressWindow_->ensureCursorVisible();
}

void frm1::showErrorLine(const std::string& line) {
  errorBox_->setText(shown(line));
  // The start of a long line is its message; show that rather than its end.
  errorBox_->setCursorPosition(0);
  errorBox_->setVisible(true);
  announceError();
}

void frm1::announceError() {
  // The box is an alert (ErrorBoxAccessible): shown, it is announced with its line.
  QAccessibleEvent alert(errorBox_, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

void frm1::hideErrorLine() {
  errorBox_->setVisible(false);
}

void frm1::startServerResponse(const std::string& firstLine) {
  serverResponseText_ = firstLine;
  showServerResponseText();
}

void frm1::addServerResponseLine(const std::string& line) {
  serverResponseText_ += kLineBreak;
  serverResponseText_ += line;
  showServerResponseText();
}

void frm1::showServerResponseText() {
  serverResponseBox_->setPlainText(withoutLoneCarriageReturns(shown(serverResponseText_)));
}

void frm1::clearServerList() {
  // Clearing the list leaves the text as it is, and so is no change of the text.
  const QString text = serverList_->currentText();
  const QSignalBlocker blocker(serverList_);
  serverList_->clear();
  serverList_->setEditText(text);
}

void frm1::addServerEntry(const std::string& address) {
  // A combo box selects the first entry added to an empty list; the server box must not.
  const QString text = serverList_->currentText();
  const QSignalBlocker blocker(serverList_);
  serverList_->addItem(shown(address));
  serverList_->setCurrentIndex(-1);
  serverList_->setEditText(text);
}

void frm1::showSelectedServer(const std::string& address) {
  // Goes through the text field, so the change handler runs whenever the text differs.
  serverList_->setEditText(shown(address));
}

CaptionButton* frm1::button(Button which) const {
  switch (which) {
    case Button::Link:
      return linkButton_;
    case Button::LdFlash:
      return programFlashButton_;
    case Button::Reboot:
      return rebootButton_;
    case Button::Exit:
      return exitButton_;
  }
  return exitButton_;
}

QWidget* frm1::box(Box which) const {
  switch (which) {
    case Box::Progress:
      return progressWindow_->viewport();
    case Box::Error:
      return errorBox_;
    case Box::ServerResponse:
      return serverResponseBox_->viewport();
  }
  return progressWindow_->viewport();
}

void frm1::setButtonEnabled(Button which, bool enabled) {
  if (controlsHeld_) {
    wantedEnabled_[static_cast<int>(which)] = enabled;
    return;
  }
  button(which)->setEnabled(enabled);
}

void frm1::setLinkLostVisible(bool visible) {
  linkLostLabel_->setVisible(visible);
}

void frm1::refresh(Box which) {
  // Handlers block the event loop, so a queued update would only show once they end.
  box(which)->repaint();
}

void frm1::beep() {
  QApplication::beep();
}

bool frm1::decide(const Decision& decision) {
  QMessageBox message(this);
  PrepareMessageBox(message, shown(decision.title), shown(decision.text));
  SetDecisionButtons(message, decision.kind);
  waitForAnswer(message);
  // Closing the box clicks its escape button: Cancel or No. A notice is only acknowledged.
  const QMessageBox::StandardButton answer = message.standardButton(message.clickedButton());
  return decision.kind == DecisionKind::WrongAddress || answer == QMessageBox::Ok ||
         answer == QMessageBox::Yes;
}

void frm1::showNotice(const QString& text) {
  QMessageBox message(this);
  PrepareMessageBox(message, windowTitle(), text);
  message.setStandardButtons(QMessageBox::Ok);
  message.setEscapeButton(QMessageBox::Ok);
  waitForAnswer(message);
}

int frm1::waitForAnswer(QDialog& dialog) {
  // The handler waits for the operator here, not for the unit.
  std::optional<CursorShown> arrow;
  if (runningHandlers_ > 0) arrow.emplace(Qt::ArrowCursor);
  return dialog.exec();
}

void frm1::showHelp(const std::string& path) {
  OpenHelpFile(HelpFilePath(path), [this](const QString& text) { showNotice(text); });
}

void frm1::endProgram() {
  // From here on no event reaches a handler; the event loop ends when this handler returns.
  ended_ = true;
  keepAliveTimer_->stop();
  hide();
  QCoreApplication::exit(0);
}
