// The controls of frm1: kind, place, size, captions, tool tips, fonts and colours.
#include "app/CaptionButton.h"
#include "app/FrameBox.h"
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

// A borderless text box on a background of the given colour.
void blendIn(QLineEdit* box, const QColor& background) {
  box->setFrame(false);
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

  txtModel = place(textBox(this), "txtModel", 96, 0, 329, 25);
  QFont modelFont;
  modelFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
  modelFont.setStyleHint(QFont::SansSerif);
  modelFont.setPixelSize(kModelFontPixels);
  modelFont.setBold(true);
  txtModel->setFont(modelFont);
  // Qt has no role for the menu colour; menus are drawn in the window colour.
  blendIn(txtModel, palette().color(QPalette::Active, QPalette::Window));

  frmSetup = place(new FrameBox(QStringLiteral("    Setup"), this), "frmSetup", 392, 184, 81, 121);
  cmdLdFlash = place(new CaptionButton(QStringLiteral("Prgm  Flash"), frmSetup), "cmdLdFlash", 16,
                     24, 49, 33);
  cmdLdFlash->setToolTip(QStringLiteral("Loads file into User Flash area"));
  cmdReboot = place(new CaptionButton(QStringLiteral("Save +  Reboot"), frmSetup), "cmdReboot", 16,
                    72, 49, 33);
  cmdReboot->setToolTip(QStringLiteral("Commits program to flash"));

  frm6211 =
      place(new FrameBox(QStringLiteral("Server Response"), this), "frm6211", 16, 136, 361, 105);
  frm6211->setToolTip(QStringLiteral("Displays "));
  txtSvrResp = place(multiLineTextBox(frm6211), "txtSvrResp", 16, 16, 329, 67);
  auto* noFrameToolTip = new NoFrameToolTip(txtSvrResp);
  txtSvrResp->installEventFilter(noFrameToolTip);
  txtSvrResp->viewport()->installEventFilter(noFrameToolTip);

  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(kTimer2IntervalMs);

  frmCtlrAddr =
      place(new FrameBox(QStringLiteral("VXI-11 Servers"), this), "frmCtlrAddr", 16, 64, 393, 61);
  // 32.8 pixels high in the layout.
  cmdFindSrvrs = place(new CaptionButton(QStringLiteral("Find Server"), frmCtlrAddr),
                       "cmdFindSrvrs", 8, 16, 73, 33);
  cmdFindSrvrs->setToolTip(
      QStringLiteral("Scans for VXI-11 Services (Interfaces aka Controllers)"));
  combSrvrs = place(new QComboBox(frmCtlrAddr), "combSrvrs", 96, 24, 193, 21);
  combSrvrs->setEditable(true);
  // Enter in the text field adds nothing to the list; only discovery fills it.
  combSrvrs->setInsertPolicy(QComboBox::NoInsert);
  // No completion: the address used is exactly what the operator typed or picked.
  combSrvrs->setCompleter(nullptr);
  combSrvrs->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
  combSrvrs->setToolTip(
      QStringLiteral("Select a found server or enter a server name before creating server link"));
  cmdLink = place(new CaptionButton(QStringLiteral("Select and Create Link"), frmCtlrAddr),
                  "cmdLink", 296, 16, 81, 33);
  cmdLink->setToolTip(QStringLiteral("Creates VXI-11 link to selected server"));

  cmdHelp = place(new CaptionButton(QStringLiteral("Help"), this), "cmdHelp", 456, 88, 92, 25);
  cmdHelp->setToolTip(QStringLiteral("Displays help file"));

  txtRev = place(textBox(this), "txtRev", 280, 400, 137, 16);
  // Qt has no role for inactive window borders; the inactive window colour stands in.
  blendIn(txtRev, palette().color(QPalette::Inactive, QPalette::Window));

  txtError = place(textBox(this), "txtError", 16, 24, 537, 25);
  QPalette errorPalette = txtError->palette();
  errorPalette.setColor(QPalette::Disabled, QPalette::Text, kDisabledTextColour);
  txtError->setPalette(errorPalette);
  txtError->hide();

  frmResults =
      place(new FrameBox(QStringLiteral("Progress Window"), this), "frmResults", 16, 248, 361, 121);
  txtResults = place(multiLineTextBox(frmResults), "txtResults", 16, 16, 329, 89);
  txtResults->setToolTip(QStringLiteral("Displays command and device responses."));

  // 93 1/3 pixels wide in the layout.
  cmdExit = place(new CaptionButton(QStringLiteral("Exit"), this), "cmdExit", 456, 392, 93, 25);
  cmdExit->setToolTip(QStringLiteral("Exits the program"));

  lblLinkErr =
      place(new QLabel(QStringLiteral("Warning -Link Lost"), this), "lblLinkErr", 416, 56, 137, 25);
  lblLinkErr->setTextFormat(Qt::PlainText);
  lblLinkErr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblLinkErr->setAutoFillBackground(true);
  QPalette warning = lblLinkErr->palette();
  warning.setColor(QPalette::Window, QColor(255, 0, 0));
  lblLinkErr->setPalette(warning);

  ImageVantrel = place(new QLabel(this), "ImageVantrel", 392, 320, 156, 51);
  ImageVantrel->setPixmap(QPixmap(QStringLiteral(":/app/VantrelLogo.png")));
  ImageVantrel->setScaledContents(true);

  arrangeTabOrder();
}

void frm1::arrangeTabOrder() {
  // Tab indexes 0 upward; frames, the label and the image take no focus and are left out.
  QWidget* const order[] = {cmdExit,   txtResults,   txtError,   txtRev,    cmdHelp,    cmdLink,
                            combSrvrs, cmdFindSrvrs, txtSvrResp, cmdReboot, cmdLdFlash, txtModel};
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}
