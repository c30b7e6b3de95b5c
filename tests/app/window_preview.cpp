// Shows the window for a screenshot. With --filled every box holds sample text, the error box
// and the link warning are shown and every button is enabled.
#include "FakeClock.h"
#include "FakeLibrary.h"
#include "app/frm1.h"
#include "core/Reporting.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FakeLibrary library;
  FakeClock clock;
  frm1 window(library, clock, QStringLiteral("/help"));
  if (app.arguments().contains(QStringLiteral("--filled"))) {
    UpdateRecord& rec = window.record();
    SetProgress(window, "FindServers:  1 server found");
    AddProgress(window, rec, "Select a server and press Create Link");
    window.setServerResponseText("VANTREL,6210,SN 0042,00.06,180215");
    window.addServerEntry("192.168.0.254");
    window.setServerBoxText("192.168.0.254");
    ShowError(window, "Create interface link error 5");
    window.setLinkLostVisible(true);
    for (auto b : {Reporter::Button::LdFlash, Reporter::Button::Reboot})
      window.setButtonEnabled(b, true);
  }
  window.show();
  return app.exec();
}
