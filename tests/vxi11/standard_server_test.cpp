// The updater's link and identification through the network library, on a VXI-11 server that
// offers only the standard core channel, as any instrument does: no service program.
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "FakePresenter.h"
#include "core/UpdateSession.h"
#include "link/NetworkLibrary.h"
#include "link/StatusCode.h"
#include "sim/UnitSimulator.h"
#include "update/UnitIdentification.h"
#include "vxi11/Library.h"

namespace {

TEST(StandardVxi11Server, IdentificationRunsAndTheMacReadFailsWithItsOwnStatus) {
  sim::UnitConfig unitConfig;
  unitConfig.bindAddress = "127.0.0.1";
  unitConfig.portmapperPort = 0;
  unitConfig.offersServiceProgram = false;
  unitConfig.state.calLocked = true;
  sim::UnitSimulator unit(unitConfig);
  ASSERT_TRUE(unit.start()) << unit.lastError();

  vxi11::Config config;
  config.routes = {vxi11::Route{"192.168.0.254", "127.0.0.1", unit.portmapperPort()}};
  config.connectTimeoutMs = 1000;
  config.ioTimeoutMs = 800;
  config.callMarginMs = 300;
  NetworkLibrary library(config);
  FakePresenter ui;
  FakeClock clock;
  UpdateSession u{ui, library, clock};

  const IdentificationOutcome out = LinkAndIdentify(u, "192.168.0.254");
  EXPECT_EQ(out.facts.identification.rfind("Vantrel Electronics, 6210, 1234567", 0), 0u)
      << out.facts.identification;
  EXPECT_EQ(out.result, IdentificationResult::NoMacAddress);
  EXPECT_EQ(out.status, LowWord(vxi11::kNoServiceProgram));
  // Identification opened the calibration lock, and closed it again when it stopped.
  EXPECT_TRUE(unit.snapshot().running.calLocked);
  EXPECT_EQ(unit.snapshot().openLinks, 1u);  // the command link, as after any identification
}

}  // namespace
