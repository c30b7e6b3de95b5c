#include "app/frm1.h"

#include "app/CaptionButton.h"
#include "app/HelpViewer.h"
#include "app/RecordDefaults.h"
#include "app/Reporting.h"
#include "app/SystemConstants.h"
#include "app/WindowEvents.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

constexpr int kClientWidth = 570;
constexpr int kClientHeight = 434;

// Multi-line boxes keep their lines apart with a bare line feed; the procedures work with NL.
QString withNL(QString text, const QString& nl) {
  return text.replace(QLatin1Char('\n'), nl);
}

}  // namespace

frm1::frm1(InterfaceLibrary& library, Clock& clock, QString helpFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      updater_{rec_, *this, library, clock},
      helpFolder_(std::move(helpFolder)) {
  setObjectName(QStringLiteral("frm1"));
  setWindowTitle(QStringLiteral("6210  Auto Update Program"));
  setWindowIcon(QIcon(QStringLiteral(":/app/Vantrel.ico")));
  setFixedSize(kClientWidth, kClientHeight);
  createControls();
  connectEvents();
  load();
}

frm1::~frm1() = default;

void frm1::connectEvents() {
  connect(cmdFindSrvrs, &QPushButton::clicked, this,
          [this] { route(&WindowEvents::onFindServer); });
  connect(cmdLink, &QPushButton::clicked, this, [this] { route(&WindowEvents::onLink); });
  connect(cmdLdFlash, &QPushButton::clicked, this, [this] { route(&WindowEvents::onLdFlash); });
  connect(cmdReboot, &QPushButton::clicked, this, [this] { route(&WindowEvents::onReboot); });
  connect(cmdHelp, &QPushButton::clicked, this, [this] { route(&WindowEvents::onHelp); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { route(&WindowEvents::onExit); });
  connect(Timer2, &QTimer::timeout, this, [this] { route(&WindowEvents::onTimerTick); });
  // Every change of the server box's text, typed or set by a step, makes a link possible.
  connect(combSrvrs, &QComboBox::editTextChanged, this,
          [this] { setButtonEnabled(Button::Link, true); });
}

void frm1::load() {
  InitialiseRecord(rec_);
  setButtonEnabled(Button::Link, false);
  setButtonEnabled(Button::LdFlash, false);
  setButtonEnabled(Button::Reboot, false);
  setButtonEnabled(Button::Exit, true);
  setLinkLostVisible(false);
  txtModel->setText(QStringLiteral("Firmware Update for Vantrel Model ") +
                    NumberText(QString::fromLatin1(kModelNumber).toLongLong()));
  txtRev->setText(QStringLiteral("Revised 09-04-2018"));
  setErrorText(QString());
  setProgressText(QString());
  txtResults->setEnabled(true);
  // The error box shows text but never takes focus or input.
  txtError->setEnabled(false);
  Timer2->start();
  cmdExit->setFocus();
}

void frm1::route(void (WindowEvents::*handler)()) {
  if (ended_ || events_ == nullptr) return;
  ++runningHandlers_;
  (events_->*handler)();
  --runningHandlers_;
}

void frm1::closeEvent(QCloseEvent* event) {
  // Closing is Exit, so a unit unlocked at identification is locked again. A close asked for
  // while a handler waits in a message box would cut into that handler, so it is refused.
  // Without handlers (a bare preview) there is no Exit to run and the window just closes.
  if (ended_ || events_ == nullptr) {
    event->accept();
    return;
  }
  event->ignore();
  if (runningHandlers_ == 0) route(&WindowEvents::onExit);
}

void frm1::mouseDoubleClickEvent(QMouseEvent* event) {
  // Only the window's own free area counts, not a control that passed the click on.
  if (childAt(event->position().toPoint()) == nullptr) {
    route(&WindowEvents::onDoubleClick);
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

QString frm1::progressText() const {
  return withNL(txtResults->toPlainText(), rec_.NL);
}

void frm1::setProgressText(const QString& text) {
  txtResults->setPlainText(text);
}

QString frm1::errorText() const {
  return txtError->text();
}

void frm1::setErrorText(const QString& text) {
  txtError->setText(text);
  // The start of a long line is its message; show that rather than its end.
  txtError->setCursorPosition(0);
}

bool frm1::errorVisible() const {
  return !txtError->isHidden();
}

void frm1::setErrorVisible(bool visible) {
  txtError->setVisible(visible);
}

QString frm1::serverResponseText() const {
  return withNL(txtSvrResp->toPlainText(), rec_.NL);
}

void frm1::setServerResponseText(const QString& text) {
  txtSvrResp->setPlainText(text);
}

QString frm1::serverBoxText() const {
  return combSrvrs->currentText();
}

void frm1::setServerBoxText(const QString& text) {
  // Goes through the text field, so the change handler runs whenever the text differs.
  combSrvrs->setEditText(text);
}

void frm1::clearServerList() {
  // Clearing the list leaves the text as it is, and so is no change of the text.
  const QString text = combSrvrs->currentText();
  const QSignalBlocker blocker(combSrvrs);
  combSrvrs->clear();
  combSrvrs->setEditText(text);
}

void frm1::addServerEntry(const QString& entry) {
  // A combo box selects the first entry added to an empty list; the server box must not.
  const QString text = combSrvrs->currentText();
  const QSignalBlocker blocker(combSrvrs);
  combSrvrs->addItem(entry);
  combSrvrs->setCurrentIndex(-1);
  combSrvrs->setEditText(text);
}

int frm1::serverEntryCount() const {
  return combSrvrs->count();
}

QString frm1::serverEntry(int index) const {
  return combSrvrs->itemText(index);
}

CaptionButton* frm1::button(Button which) const {
  switch (which) {
    case Button::Link:
      return cmdLink;
    case Button::LdFlash:
      return cmdLdFlash;
    case Button::Reboot:
      return cmdReboot;
    case Button::Exit:
      return cmdExit;
  }
  return cmdExit;
}

QWidget* frm1::box(Box which) const {
  switch (which) {
    case Box::Progress:
      return txtResults->viewport();
    case Box::Error:
      return txtError;
    case Box::ServerResponse:
      return txtSvrResp->viewport();
  }
  return txtResults->viewport();
}

void frm1::setButtonEnabled(Button which, bool enabled) {
  button(which)->setEnabled(enabled);
}

void frm1::setLinkLostVisible(bool visible) {
  lblLinkErr->setVisible(visible);
}

void frm1::refresh(Box which) {
  // Handlers block the event loop, so a queued update would only show once they end.
  box(which)->repaint();
}

void frm1::beep() {
  QApplication::beep();
}

Reporter::Answer frm1::showMessage(const QString& text, const QString& title,
                                   MessageButtons buttons) {
  QMessageBox message(this);
  message.setIcon(QMessageBox::NoIcon);
  message.setWindowTitle(title);
  // Texts can carry replies of a unit: shown as they are, never as markup.
  message.setTextFormat(Qt::PlainText);
  message.setText(text);
  switch (buttons) {
    case MessageButtons::Ok:
      message.setStandardButtons(QMessageBox::Ok);
      message.setEscapeButton(QMessageBox::Ok);
      break;
    case MessageButtons::OkCancel:
      message.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      message.setDefaultButton(QMessageBox::Ok);
      message.setEscapeButton(QMessageBox::Cancel);
      break;
    case MessageButtons::YesNo:
      message.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      message.setDefaultButton(QMessageBox::Yes);
      message.setEscapeButton(QMessageBox::No);
      break;
  }
  message.exec();
  switch (message.standardButton(message.clickedButton())) {
    case QMessageBox::Ok:
      return Answer::Ok;
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return buttons == MessageButtons::YesNo ? Answer::No
             : buttons == MessageButtons::Ok  ? Answer::Ok
                                              : Answer::Cancel;
  }
}

void frm1::showHelp(const QString& path) {
  OpenHelpFile(path, *this, windowTitle());
}

void frm1::endProgram() {
  // From here on no event reaches a handler; the event loop ends when this handler returns.
  ended_ = true;
  Timer2->stop();
  hide();
  QCoreApplication::exit(0);
}
