// The window as an operator drives it, offscreen, on the network library and the journal of
// $XDG_DATA_HOME (and the shop's database of $UPDATER_HISTORY_DB, when set), against
// unit6210-sim at the factory default address (portmapper port 111).
//
//   window_cut_driver cut      links and starts the update; the program is killed (SIGKILL)
//                              as the wait for the unit's first reboot begins
//   window_cut_driver resume SERIAL   links again, types SERIAL as the serial number on the
//                              unit's label when asked, answers the offer to finish with Yes,
//                              and prints the message boxes and the Progress Window's lines
//   window_cut_driver decline SERIAL  links again, types SERIAL as the label's serial number,
//                              answers the offer with No, presses "Prgm  Flash" (Same Firmware:
//                              Yes), prints the error and Progress Window lines, then Exit
//
// Exit code of resume: 0 when the window ended in the success lines; of decline: 0 once Exit
// was pressed.
#include "LabelAnswerer.h"
#include "MessageBoxAnswerer.h"
#include "WindowButtons.h"
#include "app/ProcedureEvents.h"
#include "app/frm1.h"
#include "core/SystemClock.h"
#include "core/SystemConstants.h"
#include "journal/JournalFiles.h"
#include "journal/ShopHistory.h"
#include "journal/SqliteJournal.h"
#include "link/NetworkLibrary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kRebootWaitSeconds = 10.0;

// The real clock; in the cut run the program dies where the first reboot's wait begins.
class CuttingClock : public Clock {
 public:
  explicit CuttingClock(bool cut) : cut_(cut) {}
  void pause(double seconds) override {
    if (cut_ && seconds == kRebootWaitSeconds) std::raise(SIGKILL);
    clock_.pause(seconds);
  }
  std::string dateText() override { return clock_.dateText(); }

 private:
  bool cut_;
  SystemClock clock_;
};

vxi11::Config LibraryConfig() {
  vxi11::Config config;
  vxi11::Route route;
  route.addressText = kFactoryDefaultAddress;
  route.host = kFactoryDefaultAddress;
  route.portmapperPort = 111;
  config.routes = {route};
  config.fileFolder = UNIT_FILES_FOLDER;
  return config;
}

void Print(const char* what, const QString& text) {
  std::printf("%s: %s\n", what, text.toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const bool cut = argc == 2 && std::strcmp(argv[1], "cut") == 0;
  const bool decline = argc == 3 && std::strcmp(argv[1], "decline") == 0;
  if (!cut && !decline && (argc != 3 || std::strcmp(argv[1], "resume") != 0)) {
    std::fprintf(stderr, "usage: window_cut_driver cut|resume SERIAL|decline SERIAL\n");
    return 2;
  }

  NetworkLibrary library(LibraryConfig());
  CuttingClock clock(cut);
  std::string shopProblem;
  const std::unique_ptr<ShopHistory> shop = MakeShopHistory(ShopAddressSetting({}), shopProblem);
  SqliteJournal journal(JournalFolder(false), UNIT_FILES_FOLDER);
  journal.setShop(shop.get());
  frm1 window(library, clock, QStringLiteral("/nonexistent"));
  window.session().journal = &journal;
  window.session().imageFolder = UNIT_FILES_FOLDER;
  ProcedureEvents events(window.session(), window.helpFolder());
  window.setEvents(&events);
  window.show();
  MessageBoxAnswerer answerer;
  answerer.answers =
      cut       ? std::deque<QMessageBox::StandardButton>{QMessageBox::Ok, QMessageBox::No}
      : decline ? std::deque<QMessageBox::StandardButton>{QMessageBox::No, QMessageBox::Yes,
                                                          QMessageBox::Ok, QMessageBox::No}
                : std::deque<QMessageBox::StandardButton>{QMessageBox::Yes};
  LabelAnswerer label;
  if (!cut) label.typed = {QString::fromLatin1(argv[2])};

  if (!Press(window, "cmdFindSrvrs") || !Press(window, "cmdLink")) return 1;
  if (cut) {
    Press(window, "cmdLdFlash");
    std::fprintf(stderr, "the update ended without the cut\n");
    return 1;
  }
  if (decline) {
    Press(window, "cmdLdFlash");
    Print("error", window.findChild<QLineEdit*>("txtError")->text());
    Print("progress", window.findChild<QPlainTextEdit*>("txtResults")->toPlainText());
    for (const QString& title : answerer.titles) Print("box", title);
    return Press(window, "cmdExit") ? 0 : 1;
  }
  for (int i = 0; i < answerer.titles.size(); ++i) {
    Print("box", answerer.titles[i]);
    Print("text", answerer.texts[i]);
  }
  const QString progress = window.findChild<QPlainTextEdit*>("txtResults")->toPlainText();
  Print("progress", progress);
  return progress.endsWith(QStringLiteral("You may now exit this program.")) ? 0 : 1;
}
