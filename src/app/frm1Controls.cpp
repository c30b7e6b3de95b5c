// The controls of frm1: kind, place, size, captions, tool tips, fonts and colours.
#include "app/CaptionButton.h"
#include "app/ErrorBoxAccessible.h"
#include "app/FrameBox.h"
#include "app/UpdateProgressBar.h"
#include "app/frm1.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolTip>

#include <limits>

namespace {

// The layout is in pixels, drawn for an 8-point sans-serif system font; a font of that pixel
// size keeps every caption inside its control.
constexpr int kDefaultFontPixels = 11;
// 9.75 point at 96 dots per inch.
constexpr int kModelFontPixels = 13;
// Disabled text in a dark grey that stays readable: the error box is disabled for the whole
// run and shows every error line (over 5:1 against the disabled box's light grey).
const QColor kDisabledTextColour(0x60, 0x60, 0x60);

// Keeps a control from showing the tool tip of the frame it sits in, which Qt would show for
// a control without a tool tip of its own.
class NoFrameToolTip : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return QObject::eventFilter(watched, event);
    QToolTip::hideText();
    event->accept();
    return true;
  }
};

template <typename W>
W* place(W* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

QLineEdit* textBox(QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setMaxLength(std::numeric_limits<int>::max());
  return box;
}

QPlainTextEdit* multiLineTextBox(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to the next control, as in every other box of the window.
  box->setTabChangesFocus(true);
  return box;
}

// A borderless line of text on a background of the given colour: it shows, it takes no input and
// no focus (the window's title and its revision).
void blendIn(QLineEdit* box, const QColor& background) {
  box->setFrame(false);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, background);
  box->setPalette(palette);
}

}  // namespace

void frm1::createControls() {
  QFont windowFont(QStringLiteral("Liberation Sans"));
  windowFont.setStyleHint(QFont::SansSerif);
  windowFont.setPixelSize(kDefaultFontPixels);
  setFont(windowFont);

  titleBox_ = place(textBox(this), "txtModel", 96, 0, 329, 25);
  QFont modelFont;
  modelFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
  modelFont.setStyleHint(QFont::SansSerif);
  modelFont.setPixelSize(kModelFontPixels);
  modelFont.setBold(true);
  titleBox_->setFont(modelFont);
  titleBox_->setAccessibleName(QStringLiteral("Model"));
  // Qt has no role for the menu colour; menus are drawn in the window colour.
  blendIn(titleBox_, palette().color(QPalette::Active, QPalette::Window));

  setupFrame_ =
      place(new FrameBox(QStringLiteral("    Setup"), this), "frmSetup", 392, 184, 81, 121);
  programFlashButton_ = place(new CaptionButton(QStringLiteral("&Prgm  Flash"), setupFrame_),
                              "cmdLdFlash", 16, 24, 49, 33);
  programFlashButton_->setToolTip(QStringLiteral("Loads file into User Flash area"));
  rebootButton_ = place(new CaptionButton(QStringLiteral("&Save +  Reboot"), setupFrame_),
                        "cmdReboot", 16, 72, 49, 33);
  rebootButton_->setToolTip(QStringLiteral("Commits program to flash"));

  responseFrame_ =
      place(new FrameBox(QStringLiteral("Server Response"), this), "frm6211", 16, 136, 361, 105);
  responseFrame_->setToolTip(QStringLiteral("Displays "));
  serverResponseBox_ = place(multiLineTextBox(responseFrame_), "txtSvrResp", 16, 16, 329, 67);
  serverResponseBox_->setAccessibleName(QStringLiteral("Server Response"));
  auto* noFrameToolTip = new NoFrameToolTip(serverResponseBox_);
  serverResponseBox_->installEventFilter(noFrameToolTip);
  serverResponseBox_->viewport()->installEventFilter(noFrameToolTip);

  keepAliveTimer_ = new QTimer(this);
  keepAliveTimer_->setObjectName(QStringLiteral("Timer2"));
  keepAliveTimer_->setInterval(kKeepAliveTimerIntervalMs);

  serverFrame_ =
      place(new FrameBox(QStringLiteral("VXI-11 Servers"), this), "frmCtlrAddr", 16, 64, 393, 61);
  // 32.8 pixels high in the layout.
  findServerButton_ = place(new CaptionButton(QStringLiteral("&Find Server"), serverFrame_),
                            "cmdFindSrvrs", 8, 16, 73, 33);
  findServerButton_->setToolTip(
      QStringLiteral("Scans for VXI-11 Services (Interfaces aka Controllers)"));
  serverList_ = place(new QComboBox(serverFrame_), "combSrvrs", 96, 24, 193, 21);
  serverList_->setEditable(true);
  serverList_->setAccessibleName(QStringLiteral("VXI-11 Servers"));
  // Enter in the text field adds nothing to the list; only discovery fills it.
  serverList_->setInsertPolicy(QComboBox::NoInsert);
  // No completion: the address used is exactly what the operator typed or picked.
  serverList_->setCompleter(nullptr);
  serverList_->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
  serverList_->lineEdit()->setAccessibleName(serverList_->accessibleName());
  serverList_->setToolTip(
      QStringLiteral("Select a found server or enter a server name before creating server link"));
  linkButton_ = place(new CaptionButton(QStringLiteral("Select and Create &Link"), serverFrame_),
                      "cmdLink", 296, 16, 81, 33);
  linkButton_->setToolTip(QStringLiteral("Creates VXI-11 link to selected server"));

  helpButton_ = place(new CaptionButton(QStringLiteral("&Help"), this), "cmdHelp", 456, 88, 92, 25);
  helpButton_->setToolTip(QStringLiteral("Displays help file"));

  revisionLine_ = place(textBox(this), "txtRev", 280, 400, 137, 16);
  // Qt has no role for inactive window borders; the inactive window colour stands in.
  blendIn(revisionLine_, palette().color(QPalette::Inactive, QPalette::Window));
  revisionLine_->setAccessibleName(QStringLiteral("Revision"));

  errorBox_ = place(textBox(this), "txtError", 16, 24, 537, 25);
  QPalette errorPalette = errorBox_->palette();
  errorPalette.setColor(QPalette::Disabled, QPalette::Text, kDisabledTextColour);
  errorBox_->setPalette(errorPalette);
  errorBox_->setAccessibleName(QStringLiteral("Error"));
  errorBox_->setFocusPolicy(Qt::NoFocus);
  ErrorBoxAccessible::MakeAlert(errorBox_);
  errorBox_->hide();

  progressFrame_ =
      place(new FrameBox(QStringLiteral("Progress Window"), this), "frmResults", 16, 248, 361, 121);
  progressWindow_ = place(multiLineTextBox(progressFrame_), "txtResults", 16, 16, 329, 89);
  progressWindow_->setToolTip(QStringLiteral("Displays command and device responses."));
  progressWindow_->setAccessibleName(QStringLiteral("Progress Window"));
  // A long failure's first lines (the journal's path and reason among them) stay within reach.
  progressWindow_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  // 93 1/3 pixels wide in the layout.
  exitButton_ =
      place(new CaptionButton(QStringLiteral("E&xit"), this), "cmdExit", 456, 392, 93, 25);
  exitButton_->setToolTip(QStringLiteral("Exits the program"));

  linkLostLabel_ =
      place(new QLabel(QStringLiteral("Warning -Link Lost"), this), "lblLinkErr", 416, 56, 137, 25);
  linkLostLabel_->setTextFormat(Qt::PlainText);
  linkLostLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  linkLostLabel_->setAutoFillBackground(true);
  QPalette warning = linkLostLabel_->palette();
  warning.setColor(QPalette::Window, QColor(255, 0, 0));
  linkLostLabel_->setPalette(warning);

  logo_ = place(new QLabel(this), "ImageVantrel", 392, 320, 156, 51);
  logo_->setPixmap(QPixmap(QStringLiteral(":/app/VantrelLogo.png")));
  logo_->setScaledContents(true);

  // Below the Progress Window, shown only while the update runs.
  progressBar_ = place(new UpdateProgressBar(this), "prgUpdate", 16, 374, 361, 20);

  arrangeTabOrder();
}

void frm1::arrangeTabOrder() {
  // As the controls stand in the window, top to bottom and left to right. The title, the
  // revision line and the error box take no focus.
  QWidget* const order[] = {findServerButton_, serverList_,        linkButton_,
                            helpButton_,       serverResponseBox_, programFlashButton_,
                            rebootButton_,     progressWindow_,    exitButton_};
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}
