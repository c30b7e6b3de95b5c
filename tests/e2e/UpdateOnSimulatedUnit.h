#pragma once

#include "MessageBoxAnswerer.h"
#include "app/ProcedureEvents.h"
#include "app/frm1.h"
#include "core/SystemConstants.h"
#include "link/NetworkLibrary.h"
#include "sim/UnitSimulator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

// The real window, the network library and a simulated unit on loopback, reached under the
// factory default address. Buttons are pressed as an operator presses them.
class UpdateOnSimulatedUnit : public ::testing::Test {
 protected:
  static constexpr int kRebootSilentMs = 300;

  // Starts the unit and builds the window around `clock`.
  void startUp(const sim::UnitState& state, Clock& clock) {
    sim::UnitConfig config;
    config.bindAddress = "127.0.0.1";
    config.portmapperPort = 0;
    config.rebootSilentMs = kRebootSilentMs;
    config.state = state;
    unit = std::make_unique<sim::UnitSimulator>(config);
    ASSERT_TRUE(unit->start()) << unit->lastError();

    vxi11::Config libraryFiles = libraryConfig({{kFactoryDefaultAddress, unit.get()}});
    libraryFiles.fileFolder = filesFolder;
    library = std::make_unique<NetworkLibrary>(libraryFiles);
    window =
        std::make_unique<frm1>(libraryForWindow(*library), clock, QStringLiteral("/nonexistent"));
    // The program checks the images in the folder the library reads them from.
    window->session().imageFolder = filesFolder;
    events = std::make_unique<ProcedureEvents>(window->session(), window->helpFolder());
    window->setEvents(events.get());
    window->show();
  }

  // The library the window calls; a test may put a wrapper around the network library.
  virtual InterfaceLibrary& libraryForWindow(NetworkLibrary& network) { return network; }

  // Library settings that reach each unit under its address text, with short discovery windows
  // so that a search for a silent unit does not stretch the test.
  static vxi11::Config libraryConfig(
      const std::vector<std::pair<std::string, sim::UnitSimulator*>>& units) {
    vxi11::Config config;
    for (const auto& [address, unit] : units) {
      vxi11::Route route;
      route.addressText = address;
      route.host = unit->bindAddress();
      route.portmapperPort = unit->portmapperPort();
      config.routes.push_back(route);
    }
    config.discoverySilenceMs = 300;
    config.discoveryMaxMs = 800;
    config.connectTimeoutMs = 1000;
    config.ioTimeoutMs = 2000;
    config.fileFolder = UNIT_FILES_FOLDER;
    return config;
  }

  void press(const char* name) {
    auto* button = window->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name << " is disabled";
    button->click();
  }

  bool enabled(const char* name) const {
    return window->findChild<QAbstractButton*>(name)->isEnabled();
  }
  // What the window shows, as the operator sees it; the lines of a box joined as the procedures
  // join them.
  QString progress() const { return boxText("txtResults"); }
  QString serverResponse() const { return boxText("txtSvrResp"); }
  QString errorLine() const { return window->findChild<QLineEdit*>("txtError")->text(); }
  bool errorVisible() const { return !window->findChild<QLineEdit*>("txtError")->isHidden(); }
  QString serverBox() const { return serverBoxControl()->currentText(); }
  // The operator types or picks an address.
  void chooseServer(const QString& address) { serverBoxControl()->setEditText(address); }

  // Find Server, then Select and Create Link: the unit is identified.
  void findAndLink() {
    press("cmdFindSrvrs");
    ASSERT_EQ(serverBox(), kFactoryDefaultAddress) << progress().toStdString();
    press("cmdLink");
    ASSERT_TRUE(enabled("cmdLdFlash")) << progress().toStdString() << errorLine().toStdString();
  }

  // Prgm  Flash, confirmed, with the given answer to the web page question.
  void programFlash(QMessageBox::StandardButton webPages) {
    answerer.answers = {QMessageBox::Ok, webPages};
    press("cmdLdFlash");
  }

  static QStringList lines(const QString& text) { return text.split(QStringLiteral("\r\n")); }

  QString boxText(const char* name) const {
    return window->findChild<QPlainTextEdit*>(name)->toPlainText().replace(QLatin1Char('\n'),
                                                                           QStringLiteral("\r\n"));
  }
  QComboBox* serverBoxControl() const { return window->findChild<QComboBox*>("combSrvrs"); }

  // A unit that could not come back from a reboot (its port taken, say) is the test's fault,
  // not the updater's: say so rather than leave a relink failure to puzzle over.
  void TearDown() override {
    if (unit) {
      EXPECT_EQ(unit->lastError(), "") << "the simulated unit failed";
    }
  }

  // The images and web pages the library sends; a test may put its own folder here first.
  std::string filesFolder = UNIT_FILES_FOLDER;
  MessageBoxAnswerer answerer;
  std::unique_ptr<sim::UnitSimulator> unit;
  std::unique_ptr<NetworkLibrary> library;
  std::unique_ptr<frm1> window;
  std::unique_ptr<ProcedureEvents> events;
};
