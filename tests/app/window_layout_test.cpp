/*
 * Holds the window's layout in two tables, one for places and tab positions and one for captions
 * and tool tips, and compares the live controls with them by object name. Other tests grab a
 * control as an image and measure its pixels, to see that long captions wrap and that the disabled
 * error box can be read. A change to a control's place, caption or tool tip has to be made in the
 * tables as well. Tests that measure drawn pixels or bring up tool tips show the window first.
 */
#include "WindowFixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QPushButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using LayoutTest = WindowFixture;

// The geometry is x, y, width and height within the parent: cmdLdFlash at 16, 24 in frmSetup at
// 392, 184 sits at 408, 208 in the window. Tab positions must be unique, because the tab order
// test uses them as map keys.
struct Placement {
  const char* name;
  const char* parent;
  QRect geometry;
  int tab;  // -1: takes no focus
};

// The tab order follows the window's visual order, top to bottom and left to right; the
// frames, the label, the picture, the progress bar, the title, the revision line and the
// error box take no focus.
const Placement kPlacements[] = {
    {"txtModel", "frm1", {96, 0, 329, 25}, -1},
    {"frmSetup", "frm1", {392, 184, 81, 121}, -1},
    {"cmdLdFlash", "frmSetup", {16, 24, 49, 33}, 6},
    {"cmdReboot", "frmSetup", {16, 72, 49, 33}, 7},
    {"frm6211", "frm1", {16, 136, 361, 105}, -1},
    {"txtSvrResp", "frm6211", {16, 16, 329, 67}, 5},
    {"frmCtlrAddr", "frm1", {16, 64, 393, 61}, -1},
    {"cmdFindSrvrs", "frmCtlrAddr", {8, 16, 73, 33}, 1},
    {"combSrvrs", "frmCtlrAddr", {96, 24, 193, 21}, 2},
    {"cmdLink", "frmCtlrAddr", {296, 16, 81, 33}, 3},
    {"cmdHelp", "frm1", {456, 88, 92, 25}, 4},
    {"txtRev", "frm1", {280, 400, 137, 16}, -1},
    {"txtError", "frm1", {16, 24, 537, 25}, -1},
    {"frmResults", "frm1", {16, 248, 361, 121}, -1},
    {"txtResults", "frmResults", {16, 16, 329, 89}, 8},
    {"prgUpdate", "frm1", {16, 374, 361, 20}, -1},
    {"cmdExit", "frm1", {456, 392, 93, 25}, 0},
    {"lblLinkErr", "frm1", {416, 56, 137, 25}, -1},
    {"ImageVantrel", "frm1", {392, 320, 156, 51}, -1},
};

TEST_F(LayoutTest, EveryControlSitsInItsParentAtItsPlace) {
  // Equal minimum and maximum sizes mean that the window cannot be resized.
  EXPECT_EQ(window->minimumSize(), QSize(570, 434));
  EXPECT_EQ(window->maximumSize(), QSize(570, 434));
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.name);
    QWidget* widget = control(p.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), p.parent);
    EXPECT_EQ(widget->geometry(), p.geometry);
    EXPECT_EQ(widget->focusPolicy() != Qt::NoFocus, p.tab >= 0);
  }
}

TEST_F(LayoutTest, TabOrderFollowsTheTabIndexes) {
  // The placements are not listed in tab order; the map sorts them, so the expected list starts
  // with cmdExit at 0 and ends with txtResults at 8.
  std::map<int, QString> byTab;
  for (const Placement& p : kPlacements)
    if (p.tab >= 0) byTab[p.tab] = p.name;
  QStringList expected;
  for (const auto& entry : byTab) expected << entry.second;

  QStringList chain;
  QWidget* widget = control("cmdExit");
  // The focus chain is a ring that also runs through widgets without focus and inner parts of
  // controls, so only names with a tab position are kept. The walk starts at position 0 and stops
  // once it is back there or has found as many names as expected.
  do {
    if (byTab.end() != std::find_if(byTab.begin(), byTab.end(), [&](const auto& entry) {
          return entry.second == widget->objectName();
        }))
      chain << widget->objectName();
    widget = widget->nextInFocusChain();
  } while (widget != control("cmdExit") && chain.size() < expected.size());
  EXPECT_EQ(chain, expected);
}

// The text is the raw caption, with the ampersand that marks the shortcut letter and any leading
// spaces.
struct Caption {
  const char* name;
  QString text;
  QString toolTip;
};

const Caption kCaptions[] = {
    {"frmSetup", "    Setup", ""},
    {"cmdLdFlash", "&Prgm  Flash", "Loads file into User Flash area"},
    {"cmdReboot", "&Save +  Reboot", "Commits program to flash"},
    {"frm6211", "Server Response", "Displays "},
    {"frmCtlrAddr", "VXI-11 Servers", ""},
    {"cmdFindSrvrs", "&Find Server", "Scans for VXI-11 Services (Interfaces aka Controllers)"},
    {"combSrvrs", "", "Select a found server or enter a server name before creating server link"},
    {"cmdLink", "Select and Create &Link", "Creates VXI-11 link to selected server"},
    {"cmdHelp", "&Help", "Displays help file"},
    {"frmResults", "Progress Window", ""},
    {"txtResults", "", "Displays command and device responses."},
    {"cmdExit", "E&xit", "Exits the program"},
    {"lblLinkErr", "Warning -Link Lost", ""},
};

// Each class keeps its caption under another name. For the combo box and the text boxes this is
// their content, which the table expects to be empty. A control of any other class gives "?",
// which no entry in the table has, so it fails the comparison.
QString captionOf(QWidget* widget) {
  if (auto* b = qobject_cast<QAbstractButton*>(widget)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(widget)) return g->title();
  if (auto* l = qobject_cast<QLabel*>(widget)) return l->text();
  if (auto* c = qobject_cast<QComboBox*>(widget)) return c->currentText();
  if (auto* t = qobject_cast<QPlainTextEdit*>(widget)) return t->toPlainText();
  return QStringLiteral("?");
}

TEST_F(LayoutTest, CaptionsAndToolTipsAreExactAndFitTheirControls) {
  for (const Caption& c : kCaptions) {
    SCOPED_TRACE(c.name);
    QWidget* widget = control(c.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(captionOf(widget), c.text);
    EXPECT_EQ(widget->toolTip(), c.toolTip);
    // At most two lines, inside the control with a small margin for its border.
    const QRect inner = widget->rect().adjusted(2, 2, -2, -2);
    // Measures the caption wrapped to the inner width; for cmdLdFlash, 49 by 33, that leaves 45 by
    // 29. TextShowMnemonic keeps the ampersand from being counted as a character.
    const QRect needed = widget->fontMetrics().boundingRect(
        inner, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, c.text.trimmed());
    EXPECT_LE(needed.width(), inner.width());
    // Push buttons may take two lines, the rest one. The height must stay below one line more than
    // that: with a line spacing of 14, a button's caption must be under 42.
    const int lines = qobject_cast<QPushButton*>(widget) ? 2 : 1;
    EXPECT_LE(needed.height(), inner.height());
    EXPECT_LT(needed.height(), (lines + 1) * widget->fontMetrics().lineSpacing());
  }
  // Line edits do not wrap, so their text is measured as a single line.
  for (const char* line : {"txtModel", "txtRev"}) {
    auto* box = control<QLineEdit>(line);
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), box->width()) << line;
    EXPECT_LE(box->fontMetrics().height(), box->height()) << line;
  }
  EXPECT_TRUE(control("txtModel")->font().bold());
}

// Rows of the button's face that hold caption ink.
int inkRows(QWidget* widget) {
  // Gives the span from the first to the last row with a dark pixel, with blank rows between them
  // counted: rows 8 to 27 give 20. Four pixels are left out on each side so that the border does
  // not count. A face without ink gives 0.
  const QImage face = widget->grab().toImage();
  int first = -1;
  int last = -1;
  for (int y = 4; y < face.height() - 4; ++y)
    for (int x = 4; x < face.width() - 4; ++x)
      if (qGray(face.pixel(x, y)) < 80) {
        if (first < 0) first = y;
        last = y;
      }
  return first < 0 ? 0 : last - first + 1;
}

TEST_F(LayoutTest, LongButtonCaptionsWrapOntoTwoLines) {
  window->show();
  for (const char* name : {"cmdLdFlash", "cmdReboot", "cmdLink"}) {
    QWidget* b = control(name);
    // A disabled caption is drawn paler and might not count as ink.
    b->setEnabled(true);
    // One line of text cannot span more than the font's height, so a taller span means a second
    // line.
    EXPECT_GT(inkRows(b), b->fontMetrics().height()) << name;
  }
  QWidget* exit = control("cmdExit");
  // A blank face would pass the next check with 0 rows, so some ink is required first.
  EXPECT_GT(inkRows(exit), 0);
  EXPECT_LE(inkRows(exit), exit->fontMetrics().height());
}

// The tool tip that hovering the given point of the widget brings up, if any.
QString toolTipAt(QWidget* widget, QPoint at) {
  // A tip left over from an earlier call would otherwise be taken for the answer to this one.
  QToolTip::hideText();
  QHelpEvent hover(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &hover);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(LayoutTest, TheServerResponseBoxShowsNoToolTipAndItsFrameShowsItsOwn) {
  window->show();
  auto* box = control<QPlainTextEdit>("txtSvrResp");
  // Qt passes a tool tip event that a widget leaves unanswered on to its parent, so the frame's
  // "Displays " could appear over the box. The viewport and the box's border are separate targets,
  // hence two points.
  EXPECT_EQ(toolTipAt(box->viewport(), {20, 20}), "");
  EXPECT_EQ(toolTipAt(box, {1, 1}), "");
  EXPECT_EQ(toolTipAt(control("frm6211"), {4, 100}), "Displays ");
  QToolTip::hideText();
}

// Relative luminance and contrast ratio of two colours, as used for text legibility.
double luminance(QColor colour) {
  // Turns a channel from 0 to 1 into linear light, which also runs from 0 to 1. The weights below
  // add up to 1, so black gives 0 and white 1.
  const auto channel = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, and black with white gives 1.05 / 0.05 = 21.
double contrast(QColor a, QColor b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(LayoutTest, TheDisabledErrorBoxShowsItsTextAtReadableContrast) {
  window->show();
  window->showErrorLine("Create interface link error -1");
  auto* error = control<QLineEdit>("txtError");
  ASSERT_FALSE(error->isEnabled());
  // As drawn: the background beside the text, and the darkest ink inside the border.
  const QImage drawn = error->grab().toImage();
  // The text starts at the left, so a point 6 pixels from the right edge at half height shows bare
  // background.
  const QColor background = drawn.pixelColor(drawn.width() - 6, drawn.height() / 2);
  // Starting from the background means that a box drawn without text ends with a contrast of 1 and
  // fails.
  QColor ink = background;
  for (int y = 3; y < drawn.height() - 3; ++y)
    for (int x = 3; x < drawn.width() / 2; ++x)
      if (qGray(drawn.pixel(x, y)) < qGray(ink.rgb())) ink = drawn.pixelColor(x, y);
  EXPECT_GE(contrast(ink, background), 4.5)
      << ink.name().toStdString() << " on " << background.name().toStdString();
}

}  // namespace
