// Shows the window for a screenshot. With --filled every box holds sample text, the error box
// and the link warning are shown and every button is enabled.
#include "FakeClock.h"
#include "FakeLibrary.h"
#include "app/frm1.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FakeLibrary library;
  FakeClock clock;
  frm1 window(library, clock, QStringLiteral("/help"));
  if (app.arguments().contains(QStringLiteral("--filled"))) {
    OperatorDisplay& display = window.session().display;
    display.setProgress("FindServers:  1 server found");
    display.addProgress("Select a server and press Create Link");
    display.setServerResponse("VANTREL,6210,SN 0042,00.06,180215");
    window.addServerEntry("192.168.0.254");
    display.selectServer("192.168.0.254");
    display.showError("Create interface link error 5");
    window.setLinkLostVisible(true);
    for (auto b : {WindowSurface::Button::LdFlash, WindowSurface::Button::Reboot})
      window.setButtonEnabled(b, true);
  }
  window.show();
  return app.exec();
}
